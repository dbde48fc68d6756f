// The Statistics window's texts: numbered places filled in, and the chart's dates
// without their year.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "statistics/StatisticsTexts.h"

namespace {

TEST(FillPlaces, EachNumberTakesItsValueWhereverTheTextPutsIt) {
    const struct {
        const wchar_t* text;
        std::vector<std::wstring> values;
        const wchar_t* filled;
    } cases[] = {
        {L"Rests: %1 of %2", {L"4", L"5"}, L"Rests: 4 of 5"},
        // A translation may turn the order round.
        {L"休憩: %2 回中 %1 回", {L"4", L"5"}, L"休憩: 5 回中 4 回"},
        {L"%1%2", {L"a", L"b"}, L"ab"},
        // A place used twice, and one beyond the values given, stay as they are.
        {L"%1 and %1, %3", {L"x"}, L"x and x, %3"},
        // A translation that lost a place still shows its value, after the text.
        {L"Rests: %1", {L"4", L"5"}, L"Rests: 4 5"},
        {L"100% done", {}, L"100% done"},
        {L"", {L"7"}, L" 7"},
    };
    for (const auto& c : cases) EXPECT_EQ(FillPlaces(c.text, c.values), c.filled) << c.text;
}

TEST(DayMonthPattern, TheYearGoesWithItsSeparator) {
    const struct {
        const wchar_t* shortDate;
        const wchar_t* dayMonth;
    } cases[] = {
        {L"M/d/yyyy", L"M/d"},      // English (United States)
        {L"dd.MM.yyyy", L"dd.MM"},  // German, Russian
        {L"dd/MM/yyyy", L"dd/MM"},  // French, Spanish
        {L"yyyy/M/d", L"M/d"},      // Chinese (Simplified)
        {L"yyyy/MM/dd", L"MM/dd"},  // Japanese
        {L"yyyy-MM-dd", L"MM-dd"},  // ISO, Swedish
        {L"d. M. yyyy", L"d. M"},   // Czech
        {L"dd-MMM-yy", L"dd-MMM"},  // a two-digit year
        {L"yyyy'年'M'月'd'日'", L"M'月'd'日'"},
        {L"dd/MM", L"dd/MM"},  // no year: as it is
        {L"yyyy", L""},        // nothing but the year
    };
    for (const auto& c : cases) EXPECT_EQ(DayMonthPattern(c.shortDate), c.dayMonth) << c.shortDate;
}

TEST(DayMonthText, TheUsersDayAndMonthWithoutTheYear) {
    const LocalTime date{2027, 1, 14, 0, 0};
    const std::wstring full = ShortDateText(date);
    const std::wstring dayMonth = DayMonthText(date);
    // The user's short date holds the year; the chart's label does not, but keeps
    // the day and the month in the user's form.
    EXPECT_NE(full.find(L"2027"), std::wstring::npos);
    EXPECT_EQ(dayMonth.find(L"2027"), std::wstring::npos);
    EXPECT_NE(dayMonth.find(L"14"), std::wstring::npos);
    EXPECT_NE(dayMonth.find(L"1"), std::wstring::npos);
    EXPECT_LT(dayMonth.size(), full.size());
}

}  // namespace
