#include "reminder/TrayTexts.h"

#include <windows.h>

#include "reminder/RestCycle.h"

namespace {
std::wstring TimeSeparator() {
    wchar_t separator[8] = L":";
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, separator, 8);
    return separator;
}

std::wstring TwoDigits(int n) { return (n < 10 ? L"0" : L"") + std::to_wstring(n); }

// The language's text with value in place of its first "%s"; a text without one gets
// the value after it, so a translation that lost it still shows it.
std::wstring FillIn(const std::wstring& text, const std::wstring& value) {
    std::wstring result = text;
    if (const size_t at = result.find(L"%s"); at != std::wstring::npos)
        return result.replace(at, 2, value);
    return result + L" " + value;
}
}  // namespace

std::wstring FormatSeconds(int seconds) {
    if (seconds < 0) seconds = 0;
    if (seconds > RestCycle::MaxCount) seconds = RestCycle::MaxCount;
    const std::wstring sep = TimeSeparator();
    return TwoDigits(seconds / 3600) + sep + TwoDigits(seconds % 3600 / 60) + sep +
           TwoDigits(seconds % 60);
}

std::wstring HoursMinutesText(long long seconds) {
    if (seconds < 0) seconds = 0;
    const long long minutes = seconds / 60;
    return std::to_wstring(minutes / 60) + TimeSeparator() +
           TwoDigits(static_cast<int>(minutes % 60));
}

std::wstring TimeLeftText(int seconds, const std::wstring& label) {
    return FormatSeconds(seconds) + L" " + label;
}

std::wstring PostponeCaption(const std::wstring& caption, const std::wstring& leftText, int left) {
    std::wstring text = leftText;
    if (const size_t at = text.find(L"%d"); at != std::wstring::npos)
        text.replace(at, 2, std::to_wstring(left));
    return caption + L" (" + text + L")";
}

std::wstring NextShortBreakText(int seconds, const std::wstring& text) {
    return FillIn(text, FormatSeconds(seconds));
}

std::wstring RestsTodayText(const std::wstring& text, int completed, int started) {
    std::wstring result = text;
    const size_t first = result.find(L"%d");
    const size_t second = first == std::wstring::npos ? first : result.find(L"%d", first + 2);
    if (second == std::wstring::npos)
        return result + L" " + std::to_wstring(completed) + L"/" + std::to_wstring(started);
    result.replace(second, 2, std::to_wstring(started));
    return result.replace(first, 2, std::to_wstring(completed));
}

std::wstring RecordWaitsText(const std::wstring& text, std::wstring reason) {
    while (!reason.empty() && (reason.back() == L'.' || reason.back() == L' ')) reason.pop_back();
    return FillIn(text, reason);
}

std::wstring DayAndTimeText(const LocalTime& when) {
    const SYSTEMTIME time = when.ToSystemTime();
    wchar_t day[80] = L"";
    wchar_t clock[80] = L"";
    // A call that fails leaves its piece out; two-digit hours and minutes stand in
    // for the clock, so the time is never lost.
    std::wstring text;
    if (GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, L"ddd", day, 80, nullptr))
        text = std::wstring(day) + L" ";
    if (GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, clock, 80))
        return text + clock;
    return text + TwoDigits(when.hour) + TimeSeparator() + TwoDigits(when.minute);
}

std::wstring UntilText(const std::wstring& text, const LocalTime& when) {
    return FillIn(text, DayAndTimeText(when));
}
