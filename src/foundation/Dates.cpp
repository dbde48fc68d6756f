#include "foundation/Dates.h"

#include <windows.h>
#include <oleauto.h>

#include <cmath>
#include <cwchar>
#include <iterator>

#include "base/LazyImport.h"

namespace {
// The date conversions live in oleaut32, which brings the COM runtime with it:
// loaded for each conversion and released after, so an idle program maps none of it.
class DateFunctions {
public:
    DateFunctions() : oleaut_(L"oleaut32.dll") {}

    bool ToSystemTime(double value, SYSTEMTIME& st) const {
        auto* fn = oleaut_.Proc<decltype(::VariantTimeToSystemTime)>("VariantTimeToSystemTime");
        return fn && fn(value, &st);
    }
    bool FromSystemTime(SYSTEMTIME& st, double& value) const {
        auto* fn = oleaut_.Proc<decltype(::SystemTimeToVariantTime)>("SystemTimeToVariantTime");
        return fn && fn(&st, &value);
    }
    bool FromText(wchar_t* text, double& value) const {
        auto* fn = oleaut_.Proc<decltype(::VarDateFromStr)>("VarDateFromStr");
        DATE date = 0;
        if (!fn || FAILED(fn(text, LOCALE_USER_DEFAULT, 0, &date))) return false;
        value = date;
        return true;
    }

private:
    DllModule oleaut_;
};
}  // namespace

std::wstring DateTimeToText(double value) {
    SYSTEMTIME st{};
    if (!DateFunctions().ToSystemTime(value, st)) return L"";
    wchar_t date[128] = L"", time[128] = L"";
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 128);
    std::wstring text = date;
    double whole;
    if (std::modf(value, &whole) != 0.0) {
        GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 128);
        text += L" ";
        text += time;
    }
    return text;
}

bool TextToDateTime(const std::wstring& text, double& value) {
    if (text.empty()) return false;
    std::wstring copy = text;
    return DateFunctions().FromText(copy.data(), value);
}

double NowAsDateTime() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    double value = 0;
    DateFunctions().FromSystemTime(st, value);
    // SystemTimeToVariantTime drops milliseconds; add them back for precision.
    return value + st.wMilliseconds / 86400000.0;
}

int WholeDaysBetween(double a, double b) {
    double days = std::fabs(a - b);
    if (days > 2147483647.0) return 2147483647;
    return static_cast<int>(days);
}

std::optional<int> ParseClockTime(const std::wstring& text) {
    if (text.size() != 5 || text[2] != L':') return std::nullopt;
    for (size_t i : {0, 1, 3, 4})
        if (text[i] < L'0' || text[i] > L'9') return std::nullopt;
    const int hour = (text[0] - L'0') * 10 + (text[1] - L'0');
    const int minute = (text[3] - L'0') * 10 + (text[4] - L'0');
    if (hour > 23 || minute > 59) return std::nullopt;
    return hour * 60 + minute;
}

std::wstring ClockTimeText(int minute) {
    minute = (minute % 1440 + 1440) % 1440;
    wchar_t text[8];
    swprintf(text, std::size(text), L"%02d:%02d", minute / 60, minute % 60);
    return text;
}

uint64_t FileTimeTicks(const FILETIME& time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME TicksFileTime(uint64_t ticks) {
    return {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}
