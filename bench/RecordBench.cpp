// The record of rests at its full length: 400 days of eight work periods with short
// breaks every ten minutes, about 25,000 lines in a temporary file. Times, in
// milliseconds on QueryPerformanceCounter:
//   record_read      the file read whole (the reference for the next)
//   record_summary   the file read whole and summed by RestSummary
//   plain_append     a line appended with CreateFile, WriteFile and CloseHandle
//                    (the reference for the next)
//   record_append    a line appended by RestRecord::Append
// Prints "record_lines <lines> <bytes>", then one line per figure: name min median max.
// Usage: RecordBench [samples]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "bench/Clock.h"
#include "foundation/RestRecord.h"
#include "reminder/RestSummary.h"

namespace {

using bench::Milliseconds;
using bench::Now;

// The record the long summary test sums, with the time as Tarvel writes it.
std::string LongRecord(int& lines) {
    std::string text(RestRecord::Header);
    lines = 0;
    const long long firstDay = LocalTime{2026, 12, 1, 0, 0}.DayNumber();
    auto add = [&](const LocalTime& day, int minute, const char* event) {
        SYSTEMTIME at{};
        at.wYear = static_cast<WORD>(day.year);
        at.wMonth = static_cast<WORD>(day.month);
        at.wDay = static_cast<WORD>(day.day);
        at.wHour = static_cast<WORD>(minute / 60);
        at.wMinute = static_cast<WORD>(minute % 60);
        text += RestRecord::Line(IsoLocalTime(at, 60), event, std::nullopt, L"");
        text += "\r\n";
        ++lines;
    };
    for (int d = 0; d < RestRecord::KeptDays; ++d) {
        const LocalTime day = LocalTime::FromDayNumber(firstDay + d, 0);
        if (d % 2 == 0) add(day, 7 * 60 + 55, "postpone");
        for (int period = 0; period < 8; ++period) {
            const int start = 8 * 60 + period * 60;
            add(day, start, "work-start");
            for (int micro = 1; micro <= 4; ++micro) {
                add(day, start + micro * 10, "micro-shown");
                add(day, start + micro * 10,
                    (period * 4 + micro) % 5 == 0 ? "micro-skip" : "micro-complete");
            }
            add(day, start + 49, "warning");
            add(day, start + 50, "rest-start");
            add(day, start + 59, "rest-complete");
        }
    }
    return text;
}

bool ReadWhole(const std::wstring& fileName, std::string& bytes) {
    UniqueFile file(CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.get(), &size)) return false;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    return ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
           read == bytes.size();
}

bool PlainAppend(const std::wstring& fileName, const std::string& line) {
    UniqueFile file(CreateFileW(fileName.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file &&
           WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
           written == line.size();
}

// A file of its own in the temporary folder, gone with this.
class TemporaryFile {
public:
    TemporaryFile() {
        wchar_t folder[MAX_PATH] = L"", name[MAX_PATH] = L"";
        if (GetTempPathW(MAX_PATH, folder) && GetTempFileNameW(folder, L"trb", 0, name))
            name_ = name;
    }
    ~TemporaryFile() {
        if (!name_.empty()) DeleteFileW(name_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::wstring& Name() const { return name_; }

private:
    std::wstring name_;
};

bool WriteWhole(const std::wstring& fileName, const std::string& bytes) {
    UniqueFile file(CreateFileW(fileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file &&
           WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) &&
           written == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
    const int samples = argc > 1 ? std::atoi(argv[1]) : 20;
    if (samples < 1) {
        std::fprintf(stderr, "usage: RecordBench [samples]\n");
        return 2;
    }
    try {
        int lines = 0;
        const std::string text = LongRecord(lines);
        // Two files of the same size, one for each way of appending.
        const TemporaryFile record, plain;
        if (record.Name().empty() || plain.Name().empty() || !WriteWhole(record.Name(), text) ||
            !WriteWhole(plain.Name(), text)) {
            std::fprintf(stderr, "RecordBench: cannot write the record (error %lu)\n",
                         GetLastError());
            return 1;
        }
        std::printf("record_lines %d %zu\n", lines, text.size());

        std::vector<double> read, summary, plainAppend, recordAppend;
        std::string bytes;
        size_t days = 0;
        for (int i = 0; i < samples; ++i) {
            LONGLONG start = Now();
            if (!ReadWhole(record.Name(), bytes)) return 1;
            read.push_back(Milliseconds(start, Now()));

            start = Now();
            if (!ReadWhole(record.Name(), bytes)) return 1;
            const RestSummary summed(bytes);
            summary.push_back(Milliseconds(start, Now()));
            days = summed.Days().size();
            if (summed.Record().unreadLines != 0) {
                std::fprintf(stderr, "RecordBench: %d lines of the record do not read\n",
                             summed.Record().unreadLines);
                return 1;
            }
        }
        if (days != static_cast<size_t>(RestRecord::KeptDays)) {
            std::fprintf(stderr, "RecordBench: the summary holds %zu days\n", days);
            return 1;
        }

        RestRecord writer(record.Name());
        const std::string line = RestRecord::Line(IsoLocalTimeNow(), "micro-shown", {}, L"");
        for (int i = 0; i < samples; ++i) {
            LONGLONG start = Now();
            if (!PlainAppend(plain.Name(), line + "\r\n")) return 1;
            plainAppend.push_back(Milliseconds(start, Now()));

            start = Now();
            if (!writer.Append(line)) {
                std::fprintf(stderr, "RecordBench: the append failed (error %lu)\n",
                             writer.Failure());
                return 1;
            }
            recordAppend.push_back(Milliseconds(start, Now()));
        }
        std::printf("samples %d\n", samples);
        bench::PrintFigure("record_read", read);
        bench::PrintFigure("record_summary", summary);
        bench::PrintFigure("plain_append", plainAppend);
        bench::PrintFigure("record_append", recordAppend);
        return 0;
    } catch (...) {
        std::fprintf(stderr, "RecordBench: out of memory\n");
        return 1;
    }
}
