#include "statistics/StatisticsTexts.h"

#include <windows.h>

namespace {

std::wstring DateText(const LocalTime& date, DWORD flags, const wchar_t* format) {
    const SYSTEMTIME time = date.ToSystemTime();
    wchar_t text[80] = L"";
    if (GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, flags, &time, format, text, 80, nullptr))
        return text;
    // The date is never lost: the ISO form stands in for a format the system refused.
    wchar_t iso[16];
    swprintf(iso, 16, L"%04d-%02d-%02d", date.year, date.month, date.day);
    return iso;
}

bool IsField(wchar_t c) { return c == L'y' || c == L'M' || c == L'd' || c == L'g'; }

}  // namespace

std::wstring FillPlaces(const std::wstring& text, const std::vector<std::wstring>& values) {
    std::wstring result;
    std::vector<bool> used(values.size(), false);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%' && i + 1 < text.size() && text[i + 1] >= L'1' && text[i + 1] <= L'9') {
            const size_t n = static_cast<size_t>(text[i + 1] - L'1');
            if (n < values.size()) {
                result += values[n];
                used[n] = true;
                ++i;
                continue;
            }
        }
        result += text[i];
    }
    for (size_t n = 0; n < values.size(); ++n)
        if (!used[n]) result += L" " + values[n];
    return result;
}

std::wstring DayMonthPattern(const std::wstring& pattern) {
    const size_t first = pattern.find(L'y');
    if (first == std::wstring::npos) return pattern;
    size_t last = first;
    while (last < pattern.size() && pattern[last] == L'y') ++last;
    std::wstring result;
    if (first == 0) {
        // The year leads: what follows it up to the next field goes with it.
        size_t next = last;
        while (next < pattern.size() && !IsField(pattern[next])) ++next;
        result = pattern.substr(next);
    } else {
        // The year ends or sits inside: the separator before it goes with it.
        size_t start = first;
        while (start > 0 && !IsField(pattern[start - 1])) --start;
        result = pattern.substr(0, start) + pattern.substr(last);
    }
    // A literal left hanging at either end ("d. M. " or "'年'M") is trimmed.
    while (!result.empty() && !IsField(result.back()) && result.back() != L'.' &&
           result.back() != L'\'')
        result.pop_back();
    return result.find_first_of(L"Md") == std::wstring::npos ? std::wstring() : result;
}

std::wstring ShortDateText(const LocalTime& date) {
    return DateText(date, DATE_SHORTDATE, nullptr);
}

std::wstring DayMonthText(const LocalTime& date) {
    wchar_t pattern[80] = L"";
    if (!GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SSHORTDATE, pattern, 80))
        return ShortDateText(date);
    const std::wstring dayMonth = DayMonthPattern(pattern);
    if (dayMonth.empty()) return ShortDateText(date);
    return DateText(date, 0, dayMonth.c_str());
}
