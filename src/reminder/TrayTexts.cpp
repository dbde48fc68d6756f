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
}  // namespace

std::wstring FormatSeconds(int seconds) {
    if (seconds < 0) seconds = 0;
    if (seconds > RestCycle::MaxCount) seconds = RestCycle::MaxCount;
    const std::wstring sep = TimeSeparator();
    return TwoDigits(seconds / 3600) + sep + TwoDigits(seconds % 3600 / 60) + sep +
           TwoDigits(seconds % 60);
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
    std::wstring result = text;
    if (const size_t at = result.find(L"%s"); at != std::wstring::npos)
        return result.replace(at, 2, FormatSeconds(seconds));
    return result + L" " + FormatSeconds(seconds);
}
