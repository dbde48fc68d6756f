#include "updater/CatalogueRules.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/Errors.h"
#include "base/Handles.h"
#include "base/Numbers.h"
#include "foundation/Dates.h"
#include "foundation/FileSystem.h"
#include "foundation/IniFile.h"

// ---- Update catalogue helpers ------------------------------------------------------

namespace {
// The next field of a version text: what stands before the next dot (empty when no
// dot remains); the field and its dot leave the rest.
std::wstring TakeVersionField(std::wstring& rest) {
    const size_t dot = rest.find(L'.');
    if (dot == std::wstring::npos) return L"";
    std::wstring field = rest.substr(0, dot);
    rest.erase(0, dot + 1);
    return field;
}

int VersionFieldValue(const std::wstring& field) {
    int value = 0;
    if (!ParseInteger(field, value))
        throw TarvelError(L"'" + field + L"' is not a valid integer value");
    return value;
}

// -1, 0 or 1 as offered's field is below, equal to or above installed's.
int CompareVersionField(const std::wstring& offered, const std::wstring& installed) {
    const int o = VersionFieldValue(offered);
    const int i = VersionFieldValue(installed);
    return o < i ? -1 : (o > i ? 1 : 0);
}

constexpr double TicksPerDay = 864000000000.0;  // 100-ns steps
constexpr double MsPerDay = 86400000.0;

// 30 December 1899 on the FILETIME scale.
ULONGLONG DateTimeEpochTicks() {
    static const ULONGLONG epoch = [] {
        SYSTEMTIME st{};
        st.wYear = 1899;
        st.wMonth = 12;
        st.wDay = 30;
        FILETIME ft{};
        SystemTimeToFileTime(&st, &ft);
        return FileTimeTicks(ft);
    }();
    return epoch;
}

double FileTimeToDateTime(const FILETIME& ft) {
    const double ticks =
        static_cast<double>(FileTimeTicks(ft)) - static_cast<double>(DateTimeEpochTicks());
    // Milliseconds are what the catalogue's dates can say; finer steps would only
    // turn equal times into "later".
    return std::floor(ticks / 10000.0) / MsPerDay;
}

FILETIME DateTimeToFileTime(double value) {
    const long long ms = std::llround(value * MsPerDay);
    return TicksFileTime(DateTimeEpochTicks() + static_cast<ULONGLONG>(ms * 10000LL));
}

bool ReadDigits(const std::wstring& text, size_t& pos, size_t count, int& value) {
    value = 0;
    for (size_t n = 0; n < count; ++n, ++pos) {
        if (pos >= text.size() || text[pos] < L'0' || text[pos] > L'9') return false;
        value = value * 10 + (text[pos] - L'0');
    }
    return true;
}

bool Expect(const std::wstring& text, size_t& pos, wchar_t c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}
}  // namespace

bool IsNewerVersion(const std::wstring& installed, const std::wstring& offered) {
    std::wstring restI = installed, restO = offered;
    const std::wstring majorI = TakeVersionField(restI), majorO = TakeVersionField(restO);
    if (CompareVersionField(majorO, majorI) != 0) return false;
    const std::wstring minorI = TakeVersionField(restI), minorO = TakeVersionField(restO);
    if (int c = CompareVersionField(minorO, minorI); c != 0) return c > 0;
    const std::wstring releaseI = TakeVersionField(restI), releaseO = TakeVersionField(restO);
    if (int c = CompareVersionField(releaseO, releaseI); c != 0) return c > 0;
    return CompareVersionField(restO, restI) > 0;
}

double GetFileDateTimeUtc(const std::wstring& fileName) {
    UniqueFile file(CreateFileW(fileName.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    FILETIME written{};
    if (!file || !GetFileTime(file.get(), nullptr, nullptr, &written))
        throw TarvelError(L"Invalid file date of " + fileName);
    return FileTimeToDateTime(written);
}

namespace {
// Moves a date-time between UTC and local time with the zone rules of its date.
template <typename Convert>
double ConvertZone(double value, Convert convert) {
    const FILETIME ft = DateTimeToFileTime(value);
    SYSTEMTIME from{}, to{};
    FILETIME out{};
    if (!FileTimeToSystemTime(&ft, &from) || !convert(&from, &to) ||
        !SystemTimeToFileTime(&to, &out))
        return value;
    return FileTimeToDateTime(out);
}
}  // namespace

double UtcToLocalDateTime(double utc) {
    return ConvertZone(utc, [](const SYSTEMTIME* u, SYSTEMTIME* l) {
        return SystemTimeToTzSpecificLocalTime(nullptr, u, l);
    });
}

double LocalToUtcDateTime(double local) {
    return ConvertZone(local, [](const SYSTEMTIME* l, SYSTEMTIME* u) {
        return TzSpecificLocalTimeToSystemTime(nullptr, l, u);
    });
}

double GetFileDateTime(const std::wstring& fileName) {
    return UtcToLocalDateTime(GetFileDateTimeUtc(fileName));
}

bool ParseIsoUtc(const std::wstring& text, double& utc) {
    SYSTEMTIME st{};
    int year, month, day, hour, minute, second;
    size_t pos = 0;
    if (!ReadDigits(text, pos, 4, year) || !Expect(text, pos, L'-') ||
        !ReadDigits(text, pos, 2, month) || !Expect(text, pos, L'-') ||
        !ReadDigits(text, pos, 2, day) || !Expect(text, pos, L'T') ||
        !ReadDigits(text, pos, 2, hour) || !Expect(text, pos, L':') ||
        !ReadDigits(text, pos, 2, minute) || !Expect(text, pos, L':') ||
        !ReadDigits(text, pos, 2, second))
        return false;
    int ms = 0;
    if (pos < text.size() && text[pos] == L'.') {
        ++pos;
        int scale = 100, digits = 0;
        for (; pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9'; ++pos, ++digits) {
            ms += (text[pos] - L'0') * scale;
            scale /= 10;
        }
        if (digits == 0) return false;
    }
    if (!Expect(text, pos, L'Z') || pos != text.size()) return false;
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    st.wMilliseconds = static_cast<WORD>(ms);
    FILETIME ft{};
    // SystemTimeToFileTime refuses out-of-range fields (month 13, hour 24).
    if (year < 1601 || !SystemTimeToFileTime(&st, &ft)) return false;
    SYSTEMTIME back{};
    // ... but not 31 February: a day that does not exist comes back as another one.
    if (!FileTimeToSystemTime(&ft, &back) || back.wDay != st.wDay) return false;
    utc = FileTimeToDateTime(ft);
    return true;
}

double UtcNowDateTime() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return FileTimeToDateTime(now);
}

uint64_t DateTimeStamp(double utc) {
    if (utc < 0) return 0;
    const FILETIME ft = DateTimeToFileTime(utc);
    SYSTEMTIME st{};
    if (!FileTimeToSystemTime(&ft, &st)) return 0;
    uint64_t stamp = st.wYear;
    for (const WORD field : {st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond})
        stamp = stamp * 100 + field;
    return stamp;
}

double ReadModifiedUtc(const std::wstring& text) {
    double value = 0;
    if (ParseIsoUtc(text, value)) return value;
    if (TextToDateTime(text, value)) return LocalToUtcDateTime(value);
    return 0;
}

bool IsLaterByOneMs(double catalogueUtc, double fileUtc) {
    // Slack for the rounding of the day fractions, far below a millisecond.
    return (catalogueUtc - fileUtc) * MsPerDay >= 1.0 - 1e-6;
}

void WriteStringToStream(HANDLE file, const char* data, size_t size) {
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 20));
        DWORD written = 0;
        ThrowLastErrorIf(!WriteFile(file, data, chunk, &written, nullptr), L"Stream write error");
        // A write that took nothing would loop for ever; it carries no system error.
        if (written == 0) throw TarvelError(L"Stream write error");
        data += written;
        size -= written;
    }
}

bool IsPlainName(const std::wstring& name) {
    if (name.empty()) return false;
    for (wchar_t c : name)
        if (c < 32 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos)
            return false;
    // Windows drops trailing dots and blanks: "Tarvel.exe." would name Tarvel.exe
    // (and "." and ".." are folders).
    if (name.back() == L'.' || name.back() == L' ') return false;
    std::wstring base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    static const wchar_t* const devices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : devices)
        if (SameText(base, device)) return false;
    if (base.size() == 4 &&
        (SameText(base.substr(0, 3), L"COM") || SameText(base.substr(0, 3), L"LPT")) &&
        std::wstring_view(L"0123456789\u00B9\u00B2\u00B3").find(base[3]) != std::wstring_view::npos)
        return false;
    return true;
}
