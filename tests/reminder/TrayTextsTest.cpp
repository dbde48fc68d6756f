// What the tray's balloons and menu say of the cycle.
#include <gtest/gtest.h>

#include "reminder/TrayTexts.h"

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

}  // namespace
