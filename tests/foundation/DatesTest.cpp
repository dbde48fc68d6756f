#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include "foundation/Dates.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(Dates, DateTimeRoundTripsToTheSecond) {
    SYSTEMTIME st{2026, 12, 2, 15, 17, 42, 9, 0};
    double value;
    ASSERT_TRUE(SystemTimeToVariantTime(&st, &value));
    double back = 0;
    ASSERT_TRUE(TextToDateTime(DateTimeToText(value), back));
    EXPECT_NEAR(back, value, 0.5 / 86400);
    // Midnight is written as a date alone and read back the same.
    SYSTEMTIME midnight{2020, 2, 6, 29, 0, 0, 0, 0};
    ASSERT_TRUE(SystemTimeToVariantTime(&midnight, &value));
    EXPECT_EQ(DateTimeToText(value).find(L':'), std::wstring::npos);
    ASSERT_TRUE(TextToDateTime(DateTimeToText(value), back));
    EXPECT_EQ(back, value);
    EXPECT_FALSE(TextToDateTime(L"", back));
    EXPECT_FALSE(TextToDateTime(L"soon", back));
    EXPECT_EQ(back, value) << "a failed conversion leaves the value alone";
}

TEST(Dates, DateConversionsKeepWorkingWhileTheirLibraryComesAndGoes) {
    // Each conversion loads the date functions and releases them after.
    SYSTEMTIME st{2031, 7, 0, 4, 8, 30, 15, 0};
    double value;
    ASSERT_TRUE(SystemTimeToVariantTime(&st, &value));
    const std::wstring text = DateTimeToText(value);
    ASSERT_NE(text, L"");
    for (int i = 0; i < 50; ++i) {
        double back = 0;
        ASSERT_TRUE(TextToDateTime(text, back)) << i;
        EXPECT_NEAR(back, value, 0.5 / 86400);
        EXPECT_EQ(DateTimeToText(back), text);
        const double now = NowAsDateTime();
        EXPECT_GT(now, 45000.0);  // after 2023
        EXPECT_LT(now, 80000.0);
    }
}

TEST(Dates, WholeDaysAreAbsoluteAndCut) {
    EXPECT_EQ(WholeDaysBetween(100.0, 85.0), 15);
    EXPECT_EQ(WholeDaysBetween(100.0, 100.0 - 14 - 23.0 / 24), 14);
    EXPECT_EQ(WholeDaysBetween(85.0, 100.0), 15);
    EXPECT_EQ(WholeDaysBetween(NowAsDateTime(), 0), static_cast<int>(NowAsDateTime()));
}

TEST(ClockTimes, OnlyTwoDigitHoursAndMinutesOfADayAreRead) {
    const std::pair<const wchar_t*, int> times[] = {
        {L"00:00", 0}, {L"08:00", 480}, {L"07:05", 425}, {L"23:59", 1439}, {L"12:30", 750}};
    for (auto [text, minute] : times) {
        EXPECT_EQ(ParseClockTime(text), minute) << test::Narrow(text);
        EXPECT_EQ(ClockTimeText(minute), text);
        EXPECT_EQ(ClockTimeText(minute + 1440), text);  // within one day
    }
    for (const wchar_t* text : {L"", L"24:00", L"12:60", L"7:30", L"07:3", L"07-30", L"07:30 ",
                                L" 7:30", L"ab:cd", L"0730", L"007:30"})
        EXPECT_EQ(ParseClockTime(text), std::nullopt) << test::Narrow(text);
}

}  // namespace
