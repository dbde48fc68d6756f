// The working hours against a ticking wall clock in January 2027, whose 4th is a
// Monday: inside or not, the next start, and the edges the ticks find.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "reminder/WorkingHours.h"
#include "tests/reminder/LocalTimePrinter.h"

namespace {

using Edge = WorkingHours::Edge;

// A day of January 2027 (4 Monday ... 10 Sunday, 11 Monday) at a time.
LocalTime Jan(int day, int hour, int minute) { return {2027, 1, day, hour, minute}; }

std::string Show(const LocalTime& t) {
    static const char* const names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    char text[32];
    snprintf(text, sizeof text, "%s %d %02d:%02d", names[t.Weekday()], t.day, t.hour, t.minute);
    return text;
}

WorkingHours::Values On(int days, const wchar_t* start, const wchar_t* end) {
    return {true, days, start, end};
}

TEST(LocalTime, TheCalendarAgreesWithTheSystemsDayByDay) {
    // From 1 January 1999 over ten years, leap days and the turn of 2000 with them.
    SYSTEMTIME first{};
    first.wYear = 1999;
    first.wMonth = 1;
    first.wDay = 1;
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&first, &ft));
    ULARGE_INTEGER ticks{{ft.dwLowDateTime, ft.dwHighDateTime}};
    const LocalTime start = LocalTime::FromSystemTime(first);
    int mismatches = 0;
    for (int i = 0; i < 3653 && mismatches < 5; ++i, ticks.QuadPart += 864000000000ull) {
        const FILETIME at{ticks.LowPart, ticks.HighPart};
        SYSTEMTIME system{};
        ASSERT_TRUE(FileTimeToSystemTime(&at, &system));
        const LocalTime ours = start.DaysLater(i);
        const bool same = ours == LocalTime::FromSystemTime(system) &&
                          ours.Weekday() == system.wDayOfWeek &&
                          ours.DayNumber() == start.DayNumber() + i;
        if (!same) {
            ++mismatches;
            ADD_FAILURE() << "day " << i << ": ours " << Show(ours) << "." << ours.month << "."
                          << ours.year << ", the system's weekday " << system.wDayOfWeek << " "
                          << system.wDay << "." << system.wMonth << "." << system.wYear;
        }
    }
    EXPECT_EQ(LocalTime({1970, 1, 1, 0, 0}).DayNumber(), 0);
    EXPECT_EQ(LocalTime({1970, 1, 1, 0, 0}).Weekday(), 4) << "a Thursday";
    EXPECT_EQ(LocalTime({1969, 12, 27, 0, 0}).Weekday(), 6) << "a Saturday before 1970";
    EXPECT_EQ(Jan(4, 0, 0).Weekday(), 1) << "a Monday";
    EXPECT_EQ(Jan(31, 9, 15).DaysLater(1), LocalTime({2027, 2, 1, 9, 15}));
    EXPECT_EQ(LocalTime({2028, 3, 1, 6, 0}).DaysLater(-1), LocalTime({2028, 2, 29, 6, 0}));
    EXPECT_EQ(Jan(31, 23, 59).MinutesLater(1), LocalTime({2027, 2, 1, 0, 0}));
    EXPECT_EQ(Jan(1, 0, 30).MinutesLater(-31), LocalTime({2026, 12, 31, 23, 59}));
    EXPECT_EQ(LocalTime({1970, 1, 1, 0, 0}).MinutesLater(-1), LocalTime({1969, 12, 31, 23, 59}));
    EXPECT_EQ(Jan(4, 8, 0).MinutesLater(7 * 1440 + 61), Jan(11, 9, 1));
}

TEST(WorkingHours, ClockTimesAreReadStrictly) {
    const struct {
        const wchar_t* text;
        std::optional<int> minute;
    } cases[] = {
        {L"08:00", 480},
        {L"00:00", 0},
        {L"23:59", 1439},
        {L"18:30", 1110},
        {L"24:00", std::nullopt},
        {L"12:60", std::nullopt},
        {L"8:00", std::nullopt},
        {L"08:00 ", std::nullopt},
        {L" 08:00", std::nullopt},
        {L"0800", std::nullopt},
        {L"08-00", std::nullopt},
        {L"08:0a", std::nullopt},
        {L"", std::nullopt},
        {L"+8:00", std::nullopt},
        {L"-1:00", std::nullopt},
        // Digits of another script are no digits here.
        {L"\x0660\x0668:00", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseClockTime(c.text), c.minute) << c.text;
}

TEST(WorkingHours, ABadValueTakesItsDefault) {
    const struct {
        WorkingHours::Values values;
        int days, start, end;
    } cases[] = {
        {On(31, L"09:15", L"17:45"), 31, 555, 1065}, {On(127, L"25:00", L"x"), 127, 480, 1080},
        {On(0, L"07:00", L"7:30"), 0, 420, 1080},    {On(128, L"", L"23:59"), 31, 480, 1439},
        {On(-1, L"00:00", L"00:00"), 31, 0, 0},
    };
    for (const auto& c : cases) {
        const WorkingHours hours(c.values);
        EXPECT_EQ(hours.Days(), c.days) << c.values.days;
        EXPECT_EQ(hours.StartMinute(), c.start) << c.values.start;
        EXPECT_EQ(hours.EndMinute(), c.end) << c.values.end;
    }
    const WorkingHours fresh;
    EXPECT_FALSE(fresh.On());
    EXPECT_EQ(fresh.Days(), 31);
    EXPECT_EQ(fresh.StartMinute(), 8 * 60);
    EXPECT_EQ(fresh.EndMinute(), 18 * 60);
}

TEST(WorkingHours, InsideOrNotAndTheNextStart) {
    const WorkingHours::Values off{};
    const auto weekdays = On(31, L"08:00", L"18:00");
    const auto mondayNight = On(1, L"22:00", L"06:00");
    const auto sundayNight = On(64, L"22:00", L"06:00");
    const auto weekdaysAllDay = On(31, L"00:00", L"00:00");
    const auto mondayFromNine = On(1, L"09:00", L"09:00");
    const auto wednesdays = On(4, L"08:00", L"18:00");
    const auto noDays = On(0, L"08:00", L"18:00");
    const std::optional<LocalTime> none;
    // clang-format off
    const struct {
        const char* what;
        const WorkingHours::Values& values;
        LocalTime now;
        bool inside;
        std::optional<LocalTime> next;
    } cases[] = {
        {"off",                     off,            Jan(9, 3, 0),   true,  none},
        {"before the start",        weekdays,       Jan(4, 7, 59),  false, Jan(4, 8, 0)},
        {"at the start",            weekdays,       Jan(4, 8, 0),   true,  Jan(5, 8, 0)},
        {"the last minute",         weekdays,       Jan(4, 17, 59), true,  Jan(5, 8, 0)},
        {"at the end",              weekdays,       Jan(4, 18, 0),  false, Jan(5, 8, 0)},
        {"Friday evening",          weekdays,       Jan(8, 19, 0),  false, Jan(11, 8, 0)},
        {"a day not set",           weekdays,       Jan(9, 10, 0),  false, Jan(11, 8, 0)},
        {"Sunday's last minute",    weekdays,       Jan(10, 23, 59), false, Jan(11, 8, 0)},
        {"before the night",        mondayNight,    Jan(4, 21, 59), false, Jan(4, 22, 0)},
        {"the night begins",        mondayNight,    Jan(4, 22, 0),  true,  Jan(11, 22, 0)},
        {"past midnight",           mondayNight,    Jan(5, 0, 30),  true,  Jan(11, 22, 0)},
        {"the night's last minute", mondayNight,    Jan(5, 5, 59),  true,  Jan(11, 22, 0)},
        {"the night ends",          mondayNight,    Jan(5, 6, 0),   false, Jan(11, 22, 0)},
        {"Tuesday night not set",   mondayNight,    Jan(5, 23, 0),  false, Jan(11, 22, 0)},
        {"early Monday is Sunday's", mondayNight,   Jan(4, 3, 0),   false, Jan(4, 22, 0)},
        {"Sunday night",            sundayNight,    Jan(10, 23, 0), true,  Jan(17, 22, 0)},
        {"into Monday",             sundayNight,    Jan(11, 5, 59), true,  Jan(17, 22, 0)},
        {"Monday morning",          sundayNight,    Jan(11, 6, 0),  false, Jan(17, 22, 0)},
        {"all day Monday",          weekdaysAllDay, Jan(4, 0, 0),   true,  Jan(5, 0, 0)},
        {"all day Friday",          weekdaysAllDay, Jan(8, 23, 59), true,  Jan(11, 0, 0)},
        {"not Saturday",            weekdaysAllDay, Jan(9, 0, 0),   false, Jan(11, 0, 0)},
        {"24 hours from nine",      mondayFromNine, Jan(5, 8, 59),  true,  Jan(11, 9, 0)},
        {"their end",               mondayFromNine, Jan(5, 9, 0),   false, Jan(11, 9, 0)},
        {"before nine",             mondayFromNine, Jan(4, 8, 59),  false, Jan(4, 9, 0)},
        {"a week to the next",      wednesdays,     Jan(6, 18, 0),  false, Jan(13, 8, 0)},
        {"no day",                  noDays,         Jan(4, 10, 0),  false, none},
    };
    // clang-format on
    for (const auto& c : cases) {
        const WorkingHours hours(c.values);
        EXPECT_EQ(hours.Inside(c.now), c.inside) << c.what << ", " << Show(c.now);
        const std::optional<LocalTime> next = hours.NextStart(c.now);
        EXPECT_EQ(next.has_value(), c.next.has_value()) << c.what;
        if (next && c.next) {
            EXPECT_EQ(Show(*next), Show(*c.next)) << c.what;
        }
    }
}

// Ticks a wall clock. Tokens, in order:
//   mN      N ticks a minute apart, the first at the clock as it stands
//   @D,H:M  the clock is set to January D, H:M (the minutes between pass untold)
//   jN      the clock jumps N minutes (back when negative), as the user sets it
// The trace holds each edge with the time of its tick.
std::string Follow(WorkingHours& hours, LocalTime clock, const std::string& script) {
    std::string trace;
    const auto tick = [&] {
        const Edge edge = hours.Tick(clock);
        if (edge == Edge::None) return;
        trace += (trace.empty() ? "" : ", ") +
                 std::string(edge == Edge::Began ? "began " : "ended ") + Show(clock);
    };
    const auto jump = [&](long long minutes) { clock = clock.MinutesLater(minutes); };
    std::istringstream in(script);
    for (std::string token; in >> token;) {
        if (token[0] == 'm') {
            const int n = std::stoi(token.substr(1));
            for (int i = 0; i < n; ++i) {
                if (i > 0) jump(1);
                tick();
            }
        } else if (token[0] == '@') {
            int day = 0, hour = 0, minute = 0;
            sscanf(token.c_str(), "@%d,%d:%d", &day, &hour, &minute);
            clock = Jan(day, hour, minute);
        } else if (token[0] == 'j') {
            jump(std::stoll(token.substr(1)));
        }
    }
    return trace;
}

TEST(WorkingHours, EdgesAsTheClockTicks) {
    const auto weekdays = On(31, L"08:00", L"18:00");
    const auto saturdays = On(32, L"08:00", L"18:00");
    const auto noDays = On(0, L"08:00", L"18:00");
    const auto nights = On(31, L"22:00", L"06:00");
    const auto sundayNight = On(64, L"22:00", L"06:00");
    const auto weekdaysAllDay = On(31, L"00:00", L"00:00");
    const auto everyDayAllDay = On(127, L"07:00", L"07:00");
    // clang-format off
    const struct {
        const char* what;
        WorkingHours::Values values;
        LocalTime start;
        const char* script;
        const char* trace;
    } cases[] = {
        {"on the start and end minutes", weekdays, Jan(4, 7, 58), "m5 @4,17:58 m4",
         "began Mon 4 08:00, ended Mon 4 18:00"},
        {"the first tick inside is no edge", weekdays, Jan(4, 10, 0), "m3", ""},
        {"the first tick outside is none either", weekdays, Jan(4, 20, 0), "m3", ""},
        {"a day set", saturdays, Jan(9, 7, 59), "m3", "began Sat 9 08:00"},
        {"a day not set", weekdays, Jan(9, 7, 59), "m3 @9,17:59 m3", ""},
        {"no day set", noDays, Jan(4, 7, 59), "m3 @4,17:59 m3", ""},
        {"Sunday to Monday", weekdays, Jan(10, 23, 58), "m4 @11,07:59 m2",
         "began Mon 11 08:00"},
        {"across midnight", nights, Jan(8, 21, 59), "m2 @8,23:59 m2 @9,05:59 m2",
         "began Fri 8 22:00, ended Sat 9 06:00"},
        {"Saturday night is not set", nights, Jan(9, 21, 59), "m2 @10,05:59 m2", ""},
        {"Sunday night into Monday", sundayNight, Jan(10, 21, 59), "m2 @11,05:59 m2",
         "began Sun 10 22:00, ended Mon 11 06:00"},
        {"whole weekdays run on through the nights", weekdaysAllDay, Jan(3, 23, 59),
         "m2 @4,23:59 m2", "began Mon 4 00:00"},
        {"and end on Saturday", weekdaysAllDay, Jan(8, 23, 58), "m3", "ended Sat 9 00:00"},
        {"every day all day never ends", everyDayAllDay, Jan(4, 6, 58), "m4 @5,06:59 m2", ""},
        {"the clock set back an hour after the end", weekdays, Jan(4, 18, 30), "m1 j-60 m1 @4,17:59 m2",
         "began Mon 4 17:30, ended Mon 4 18:00"},
        {"the clock set back an hour after the start", weekdays, Jan(4, 8, 30), "m1 j-60 m1",
         "ended Mon 4 07:30"},
        {"the clock set back inside", weekdays, Jan(4, 10, 30), "m1 j-60 m1", ""},
        {"the clock set forward into the hours", weekdays, Jan(4, 7, 30), "m1 j60 m1",
         "began Mon 4 08:30"},
        {"the clock set forward out of them", weekdays, Jan(4, 17, 30), "m1 j60 m1",
         "ended Mon 4 18:30"},
        {"asleep through the night", weekdays, Jan(4, 17, 0), "m1 @5,09:00 m1",
         "began Tue 5 09:00"},
        {"the same night after a wake", nights, Jan(4, 23, 0), "m1 @5,03:00 m1", ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        WorkingHours hours(c.values);
        EXPECT_EQ(Follow(hours, c.start, c.script), c.trace) << c.what;
    }
}

TEST(WorkingHours, NewValuesAreEdgesAtTheNextTick) {
    const auto weekdays = On(31, L"08:00", L"18:00");
    // Turned on on a Saturday (off counts as inside), then off again.
    WorkingHours hours;
    EXPECT_EQ(Follow(hours, Jan(9, 10, 0), "m2"), "");
    hours.SettingsChanged(weekdays);
    EXPECT_EQ(Follow(hours, Jan(9, 10, 2), "m2"), "ended Sat 9 10:02");
    hours.SettingsChanged({});
    EXPECT_EQ(Follow(hours, Jan(9, 10, 4), "m1"), "began Sat 9 10:04");
    // Inside, on or off goes on with the period that runs.
    EXPECT_EQ(Follow(hours, Jan(11, 10, 0), "m1"), "");
    hours.SettingsChanged(weekdays);
    EXPECT_EQ(Follow(hours, Jan(11, 10, 1), "m1"), "");
    hours.SettingsChanged({});
    EXPECT_EQ(Follow(hours, Jan(11, 10, 2), "m1"), "");
    hours.SettingsChanged(weekdays);
    EXPECT_EQ(Follow(hours, Jan(11, 10, 2), "m1"), "");
    // Moved so that now falls outside.
    hours.SettingsChanged(On(31, L"11:00", L"18:00"));
    EXPECT_EQ(Follow(hours, Jan(11, 10, 3), "m1"), "ended Mon 11 10:03");
}

}  // namespace
