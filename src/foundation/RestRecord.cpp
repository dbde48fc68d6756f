#include "foundation/RestRecord.h"

#include <cstdio>

#include "base/Errors.h"
#include "base/Handles.h"
#include "base/Text.h"
#include "foundation/Dates.h"
#include "foundation/FileSystem.h"

namespace {

bool NeedsQuotes(std::wstring_view text) {
    return text.find_first_of(L",\"\r\n") != std::wstring_view::npos;
}

bool WriteAll(HANDLE file, const std::string& bytes) {
    DWORD written = 0;
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

}  // namespace

std::optional<std::string> RestRecord::Read(const std::wstring& fileName, DWORD* error) {
    const auto failed = [error](DWORD code) -> std::optional<std::string> {
        if (error) *error = code ? code : ERROR_READ_FAULT;
        return std::nullopt;
    };
    if (error) *error = ERROR_SUCCESS;
    UniqueFile file(CreateFileW(fileName.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::string();
        return failed(code);
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return failed(GetLastError());
    if (size.QuadPart > 256ll * 1024 * 1024) return failed(ERROR_FILE_TOO_LARGE);
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() &&
        !ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
        return failed(GetLastError());
    // Cut short by someone else meanwhile: what was there is the record.
    bytes.resize(read);
    return bytes;
}

std::string RestRecord::Line(std::string_view time, std::string_view event,
                             std::optional<long long> seconds, std::wstring_view detail) {
    std::string line(time);
    line += ',';
    line += event;
    line += ',';
    if (seconds) line += std::to_string(*seconds);
    line += ',';
    if (!NeedsQuotes(detail)) return line + WideToUtf8(detail);
    line += '"';
    for (char c : WideToUtf8(detail)) {
        if (c == '"') line += '"';
        line += c;
    }
    return line + '"';
}

bool RestRecord::Append(std::string line) noexcept {
    try {
        waiting_.push_back(std::move(line) + "\r\n");
        while (waiting_.size() > MaxWaiting) {
            waiting_.pop_front();
            ++dropped_;
        }
        std::string lines;
        for (const std::string& waiting : waiting_) lines += waiting;
        // A record in the user's own folders is made with its folder.
        ForceDirectories(ExtractFilePath(fileName_));
        if (!Write(lines)) return false;
        waiting_.clear();
        return true;
    } catch (...) {
        // Out of memory: the line is lost, the cycle goes on.
        TraceSwallowedError(L"rest record");
        return false;
    }
}

bool RestRecord::Write(const std::string& lines) noexcept {
    // Appending needs no write position: every write goes to the end, even while
    // another program appends too. Read access only to look at the last byte.
    UniqueFile file(CreateFileW(fileName_.c_str(), FILE_APPEND_DATA | FILE_READ_DATA,
                                FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file) {
        failure_ = GetLastError();
        TraceSystemError(L"The rest record waits: cannot open it", failure_);
        return false;
    }
    LARGE_INTEGER size{};
    std::string head;
    if (!GetFileSizeEx(file.get(), &size)) size.QuadPart = 0;
    if (size.QuadPart == 0) {
        head = Header;
    } else {
        // A last line without its end was cut off: the next starts on a line of its own.
        LARGE_INTEGER last{};
        last.QuadPart = size.QuadPart - 1;
        char byte = '\n';
        DWORD read = 0;
        if (SetFilePointerEx(file.get(), last, nullptr, FILE_BEGIN) &&
            ReadFile(file.get(), &byte, 1, &read, nullptr) && read == 1 && byte != '\n')
            head = "\r\n";
    }
    if (!WriteAll(file.get(), head + lines)) {
        failure_ = GetLastError();
        TraceSystemError(L"The rest record waits: cannot write it", failure_);
        return false;
    }
    failure_ = 0;
    return true;
}

bool RestRecord::DropBefore(const std::wstring& fileName, std::string_view firstKeptDate) noexcept {
    try {
        const std::optional<std::string> bytes = Read(fileName);
        if (!bytes) return false;
        if (bytes->empty()) return true;
        std::string kept;
        bool dropped = false;
        size_t at = 0;
        while (at < bytes->size()) {
            const size_t end = bytes->find('\n', at);
            if (end == std::string::npos) {  // torn: no line end
                dropped = true;
                break;
            }
            const std::string_view line(bytes->data() + at, end + 1 - at);
            at = end + 1;
            // The header and any line that does not begin with a date stay as they are.
            const bool dated = line.size() > 10 && line[4] == '-' && line[7] == '-';
            if (dated && line.substr(0, 10) < firstKeptDate) {
                dropped = true;
                continue;
            }
            kept += line;
        }
        if (!dropped) return true;
        const std::wstring temporary = fileName + L".tmp";
        {
            UniqueFile file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file || !WriteAll(file.get(), kept) || !FlushFileBuffers(file.get())) {
                TraceLastError(L"rest record: writing the kept days");
                file.reset();
                DeleteFileW(temporary.c_str());
                return false;
            }
        }
        if (!MoveFileExW(temporary.c_str(), fileName.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            TraceLastError(L"rest record: replacing it with the kept days");
            DeleteFileW(temporary.c_str());
            return false;
        }
        return true;
    } catch (...) {
        TraceSwallowedError(L"rest record: dropping old days");
        return false;
    }
}

std::string IsoLocalTime(const SYSTEMTIME& local, int utcOffsetMinutes) {
    const int offset = utcOffsetMinutes < 0 ? -utcOffsetMinutes : utcOffsetMinutes;
    char text[40];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u%c%02d:%02d", local.wYear,
                  local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond,
                  utcOffsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    return text;
}

std::string IsoLocalTimeNow() {
    SYSTEMTIME utc{}, local{};
    GetSystemTime(&utc);
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return IsoLocalTime(utc, 0);
    // The offset from the two wall times, to the minute (zones never split one).
    FILETIME u{}, l{};
    SystemTimeToFileTime(&utc, &u);
    SystemTimeToFileTime(&local, &l);
    const long long minutes =
        (static_cast<long long>(FileTimeTicks(l)) - static_cast<long long>(FileTimeTicks(u))) /
        (60ll * 10'000'000);
    return IsoLocalTime(local, static_cast<int>(minutes));
}

std::wstring RecordFileNameFor(const std::wstring& settingsFileName) {
    std::wstring name = settingsFileName;
    if (name.size() >= 4 && _wcsicmp(name.c_str() + name.size() - 4, L".ini") == 0)
        name.erase(name.size() - 4);
    return name + L" - history.csv";
}
