// What the tray's balloons and menu say of the cycle.
#include <gtest/gtest.h>

#include <windows.h>

#include "reminder/TrayTexts.h"
#include "reminder/WorkingHours.h"

namespace {

TEST(FormatSeconds, TwoDigitsEach) {
    EXPECT_EQ(FormatSeconds(0), L"00:00:00");
    EXPECT_EQ(FormatSeconds(90), L"00:01:30");
    EXPECT_EQ(FormatSeconds(3600 + 61), L"01:01:01");
    EXPECT_EQ(FormatSeconds(86399), L"23:59:59");
    EXPECT_EQ(FormatSeconds(-5), L"00:00:00");
    // A count beyond a day shows the day's last second.
    EXPECT_EQ(FormatSeconds(86400), L"23:59:59");
}

TEST(HoursMinutesText, RunsPastADayAndDropsTheSeconds) {
    const struct {
        long long seconds;
        const wchar_t* text;
    } cases[] = {
        {0, L"0:00"},    {59, L"0:00"},     {60, L"0:01"},      {3599, L"0:59"},
        {3600, L"1:00"}, {86400, L"24:00"}, {147900, L"41:05"}, {-90, L"0:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(HoursMinutesText(c.seconds), c.text) << c.seconds;
}

TEST(TrayTexts, TimeLeftAndPostponementsLeft) {
    EXPECT_EQ(TimeLeftText(90, L" left"), L"00:01:30  left");
    const struct {
        const wchar_t* leftText;
        int left;
        const wchar_t* caption;
    } cases[] = {
        {L"%d left", 2, L"Postpone 5 minutes (2 left)"},
        {L"noch %d", 0, L"Postpone 5 minutes (noch 0)"},
        // Only the first "%d" is the count; a text without one stays as it is.
        {L"%d of %d", 1, L"Postpone 5 minutes (1 of %d)"},
        {L"none", 1, L"Postpone 5 minutes (none)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PostponeCaption(L"Postpone 5 minutes", c.leftText, c.left), c.caption)
            << c.leftText;
}

TEST(TrayTexts, NextShortBreak) {
    const struct {
        const wchar_t* text;
        int seconds;
        const wchar_t* shown;
    } cases[] = {
        {L"next short break in %s", 300, L"next short break in 00:05:00"},
        {L"%s bis zur Pause", 0, L"00:00:00 bis zur Pause"},
        // Only the first is the time; a translation that lost it still shows it.
        {L"%s and %s", 61, L"00:01:01 and %s"},
        {L"short break", 59, L"short break 00:00:59"},
    };
    for (const auto& c : cases) EXPECT_EQ(NextShortBreakText(c.seconds, c.text), c.shown) << c.text;
}

TEST(TrayTexts, RestsToday) {
    const struct {
        const wchar_t* text;
        int completed, started;
        const wchar_t* shown;
    } cases[] = {
        {L"Rests today: %d of %d", 4, 5, L"Rests today: 4 of 5"},
        {L"%d von %d Pausen", 0, 12, L"0 von 12 Pausen"},
        // A translation that lost one or both still shows the figures, in order.
        {L"Rests today: %d", 3, 4, L"Rests today: %d 3/4"},
        {L"Rests today", 1, 1, L"Rests today 1/1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RestsTodayText(c.text, c.completed, c.started), c.shown) << c.text;
}

TEST(TrayTexts, RecordWaits) {
    EXPECT_EQ(RecordWaitsText(L"Cannot be written (%s). They wait.", L"Sharing violation. "),
              L"Cannot be written (Sharing violation). They wait.");
    EXPECT_EQ(RecordWaitsText(L"Cannot be written:", L"Disk full."),
              L"Cannot be written: Disk full");
}

// The locale's own answers, asked another way than the text asks them: the short day
// name by its number, the time through its own call.
std::wstring LocaleDayName(LCTYPE which) {
    wchar_t name[80] = L"";
    EXPECT_GT(GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, which, name, 80), 0);
    return name;
}

std::wstring LocaleTime(const LocalTime& when, DWORD flags) {
    const SYSTEMTIME time = when.ToSystemTime();
    wchar_t text[80] = L"";
    EXPECT_GT(GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, flags, &time, nullptr, text, 80), 0);
    return text;
}

TEST(TrayTexts, DayAndTimeInTheUsersFormat) {
    // January 2027: the 4th a Monday, the 8th a Friday, the 10th a Sunday.
    const struct {
        LocalTime when;
        LCTYPE day;
    } cases[] = {
        {{2027, 1, 4, 8, 0}, LOCALE_SABBREVDAYNAME1},
        {{2027, 1, 8, 17, 30}, LOCALE_SABBREVDAYNAME5},
        {{2027, 1, 10, 22, 5}, LOCALE_SABBREVDAYNAME7},
        {{2027, 1, 5, 0, 0}, LOCALE_SABBREVDAYNAME2},
    };
    for (const auto& c : cases) {
        const std::wstring shown = DayAndTimeText(c.when);
        EXPECT_EQ(shown, LocaleDayName(c.day) + L" " + LocaleTime(c.when, TIME_NOSECONDS))
            << c.when.day;
        // Without seconds, as the locale says the time with them is something else.
        EXPECT_NE(shown, LocaleDayName(c.day) + L" " + LocaleTime(c.when, 0)) << c.when.day;
    }
    // The days differ by name; the same day at another time differs by its time.
    EXPECT_NE(DayAndTimeText({2027, 1, 4, 8, 0}), DayAndTimeText({2027, 1, 5, 8, 0}));
    EXPECT_NE(DayAndTimeText({2027, 1, 4, 8, 0}), DayAndTimeText({2027, 1, 4, 9, 0}));
}

TEST(TrayTexts, UntilADayAndTime) {
    const LocalTime monday{2027, 1, 4, 8, 0};
    const std::wstring when = DayAndTimeText(monday);
    EXPECT_EQ(UntilText(L"Outside working hours until %s", monday),
              L"Outside working hours until " + when);
    EXPECT_EQ(UntilText(L"%s: Pause", monday), when + L": Pause");
    EXPECT_EQ(UntilText(L"Paused until", monday), L"Paused until " + when);
}

}  // namespace
