// The pause: its lengths and ends against a UTC clock ticking by the minute, "until
// tomorrow" through a stand-in time zone, and what survives in the settings file's
// [Pause] section across a restart. January 2027: the 4th is a Monday.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "base/Errors.h"
#include "foundation/Paths.h"
#include "foundation/ProgramState.h"
#include "reminder/Pause.h"
#include "reminder/WorkingHours.h"
#include "tests/reminder/LocalTimePrinter.h"
#include "tests/support/AppFolderTest.h"
#include "tests/support/TestSupport.h"

namespace {

using Length = Pause::Length;
using UtcTicks = Pause::UtcTicks;
constexpr UtcTicks Minute = Pause::TicksPerMinute;

LocalTime Jan(int day, int hour, int minute) { return {2027, 1, day, hour, minute}; }

// The wall time read as UTC, worked out by the system.
UtcTicks AsUtc(const LocalTime& time) {
    const SYSTEMTIME st = time.ToSystemTime();
    FILETIME ft{};
    EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
    return (static_cast<UtcTicks>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// A zone two hours east of UTC, without daylight saving.
std::optional<UtcTicks> TwoHoursEast(const LocalTime& local) { return AsUtc(local) - 120 * Minute; }

const WorkingHours kOff;
const WorkingHours kWeekdays({true, 31, L"08:00", L"18:00"});
const WorkingHours kNoDays({true, 0, L"08:00", L"18:00"});

class PauseFile : public test::AppFolderTest {
protected:
    void SetUp() override {
        AppFolderTest::SetUp();
        path = GetSettingsFileName();
    }
    ProgramState State() const { return ProgramState(path); }
    // Friday 8 January, 19:00 in the zone two hours east.
    const LocalTime localNow = Jan(8, 19, 0);
    const UtcTicks now = AsUtc(localNow) - 120 * Minute;
    std::wstring path;
};

TEST_F(PauseFile, EachLengthEndsOnItsTickOnce) {
    const struct {
        Length length;
        UtcTicks end;  // 0: until resumed
    } cases[] = {
        {Length::HalfHour, now + 30 * Minute},
        {Length::OneHour, now + 60 * Minute},
        {Length::TwoHours, now + 120 * Minute},
        // The next start of the hours, Monday 08:00 local, 06:00 UTC.
        {Length::UntilTomorrow, AsUtc(Jan(11, 6, 0))},
        {Length::UntilResumed, 0},
    };
    for (const auto& c : cases) {
        DeleteFileW(path.c_str());
        Pause pause(State(), now);
        ASSERT_FALSE(pause.Active());
        pause.Start(c.length, now, localNow, kWeekdays, TwoHoursEast);
        EXPECT_TRUE(pause.Active());
        EXPECT_EQ(pause.UntilResumed(), c.end == 0);
        EXPECT_EQ(pause.End(), c.end ? std::optional<UtcTicks>(c.end) : std::nullopt);
        // Ticked a minute at a time up to the end (or three days for "until resumed").
        const UtcTicks last = c.end ? c.end + 2 * Minute : now + 3 * 24 * 60 * Minute;
        UtcTicks endedAt = 0;
        int ends = 0;
        for (UtcTicks t = now; t <= last; t += Minute) {
            if (pause.Tick(t)) {
                ++ends;
                endedAt = t;
            }
            EXPECT_EQ(pause.Active(), c.end == 0 || t < c.end) << static_cast<int>(c.length);
        }
        EXPECT_EQ(ends, c.end ? 1 : 0) << static_cast<int>(c.length);
        EXPECT_EQ(endedAt, c.end) << static_cast<int>(c.length);
    }
}

TEST_F(PauseFile, ResumeEndsARunningPauseOnly) {
    Pause pause(State(), now);
    EXPECT_FALSE(pause.Resume()) << "no pause ran";
    for (const Length length : {Length::HalfHour, Length::UntilResumed}) {
        pause.Start(length, now, localNow, kOff, TwoHoursEast);
        ASSERT_TRUE(pause.Active());
        ASSERT_TRUE(Pause(State(), now).Active()) << "the start was written";
        EXPECT_TRUE(pause.Resume());
        EXPECT_FALSE(pause.Active());
        EXPECT_FALSE(pause.Resume());
        EXPECT_FALSE(Pause(State(), now).Active()) << "the resume was written";
    }
    // A pause that ended on its tick is over: Resume has nothing to end.
    pause.Start(Length::HalfHour, now, localNow, kOff, TwoHoursEast);
    ASSERT_TRUE(pause.Tick(now + 30 * Minute));
    EXPECT_FALSE(pause.Resume());
}

TEST(PauseTomorrow, TheNextStartOfTheHoursOrSixTheNextDay) {
    // clang-format off
    const struct {
        const char* what;
        const WorkingHours& hours;
        LocalTime now;
        LocalTime end;
    } cases[] = {
        {"Friday evening to Monday",  kWeekdays, Jan(8, 19, 0),  Jan(11, 8, 0)},
        {"Monday evening to Tuesday", kWeekdays, Jan(4, 19, 0),  Jan(5, 8, 0)},
        {"inside, to the next day's", kWeekdays, Jan(5, 10, 0),  Jan(6, 8, 0)},
        {"before the start, to it",   kWeekdays, Jan(5, 6, 30),  Jan(5, 8, 0)},
        {"Saturday to Monday",        kWeekdays, Jan(9, 11, 0),  Jan(11, 8, 0)},
        {"hours off",                 kOff,      Jan(8, 19, 0),  Jan(9, 6, 0)},
        {"off, after midnight",       kOff,      Jan(9, 2, 0),   Jan(10, 6, 0)},
        {"off, at the month's end",   kOff,      Jan(31, 22, 0), LocalTime{2027, 2, 1, 6, 0}},
        {"no day set",                kNoDays,   Jan(8, 19, 0),  Jan(9, 6, 0)},
    };
    // clang-format on
    for (const auto& c : cases) {
        const LocalTime end = Pause::TomorrowEnd(c.now, c.hours);
        EXPECT_EQ(end, c.end) << c.what << ": " << end.day << " " << end.hour << ":" << end.minute;
    }
}

TEST_F(PauseFile, UntilTomorrowGoesThroughTheZoneOrElseTheWallClock) {
    Pause pause(State(), now);
    pause.Start(Length::UntilTomorrow, now, localNow, kOff, TwoHoursEast);
    EXPECT_EQ(pause.End(), AsUtc(Jan(9, 4, 0))) << "Saturday 06:00 two hours east";
    // A zone whose clocks go back an hour at 03:00 on Saturday: one hour more.
    pause.Start(Length::UntilTomorrow, now, localNow, kOff, [](const LocalTime& local) {
        return std::optional<UtcTicks>(AsUtc(local) -
                                       (local.day == 9 && local.hour >= 3 ? 60 : 120) * Minute);
    });
    EXPECT_EQ(pause.End(), AsUtc(Jan(9, 5, 0)));
    EXPECT_EQ(pause.End(), now + 12 * 60 * Minute);
    // No zone's answer: the eleven hours on the wall clock from now.
    pause.Start(Length::UntilTomorrow, now, localNow, kOff,
                [](const LocalTime&) { return std::optional<UtcTicks>(); });
    EXPECT_EQ(pause.End(), now + 11 * 60 * Minute);
    pause.Start(Length::UntilTomorrow, now, localNow, kOff, nullptr);
    EXPECT_EQ(pause.End(), now + 11 * 60 * Minute);
}

TEST_F(PauseFile, APauseOutlivesARestart) {
    const struct {
        Length length;
        bool untilResumed;
    } cases[] = {
        {Length::OneHour, false}, {Length::UntilTomorrow, false}, {Length::UntilResumed, true}};
    for (const auto& c : cases) {
        std::optional<UtcTicks> end;
        {
            Pause before(State(), now);
            before.Start(c.length, now, localNow, kWeekdays, TwoHoursEast);
            end = before.End();
        }
        // Another process (or the next logon) reads the file half an hour on.
        const Pause after(ProgramState::Current(), now + 30 * Minute);
        EXPECT_TRUE(after.Active()) << static_cast<int>(c.length);
        EXPECT_EQ(after.UntilResumed(), c.untilResumed);
        EXPECT_EQ(after.End(), end);
    }
}

TEST_F(PauseFile, APauseThatEndedWhileTarvelWasOffIsOver) {
    Pause(State(), now).Start(Length::OneHour, now, localNow, kOff, TwoHoursEast);
    EXPECT_TRUE(Pause(State(), now + 59 * Minute).Active()) << "still running a minute before";
    EXPECT_FALSE(Pause(State(), now + 60 * Minute).Active()) << "at its end";
    EXPECT_FALSE(Pause(State(), now + 3 * 24 * 60 * Minute).Active()) << "days later";
}

TEST_F(PauseFile, WhatCannotBeReadIsNoPause) {
    const std::string soon = std::to_string(now + 10 * Minute);
    const std::string farAhead = std::to_string(now + 10 * 24 * 60 * Minute);
    const std::string nineDays = std::to_string(now + Pause::MaxAhead);
    const struct {
        std::string file;  // empty: no settings file
        bool active;
    } cases[] = {
        // What could be read, beside what could not.
        {"[Pause]\r\nUntil=" + soon + "\r\n", true},
        {"[Pause]\r\nUntil=Resume\r\n", true},
        {"[Pause]\r\nUntil=" + nineDays + "\r\n", true},
        {"", false},
        {"[Settings]\r\nWorkPeriod=5\r\n", false},
        {"[Pause]\r\nUntil=\r\n", false},
        {"[Pause]\r\nUntil=soon\r\n", false},
        {"[Pause]\r\nUntil=-" + soon + "\r\n", false},
        {"[Pause]\r\nUntil=0x" + soon + "\r\n", false},
        {"[Pause]\r\nUntil=" + soon + "0\r\n", false},
        {"[Pause]\r\nUntil=" + soon + soon + "\r\n", false},
        {"[Pause]\r\nUntil=" + farAhead + "\r\n", false},
        {"[Pause]\r\nUntil=Resumed\r\n", false},
        {"[Pause]\r\nUntil=0\r\n", false},
        {"[Settings]\r\nUntil=" + soon + "\r\n", false},
        {"\xff\xfe\x01garbage\r\n[Pause\r\nUntil=" + soon + "\r\n", false},
    };
    for (const auto& c : cases) {
        DeleteFileW(path.c_str());
        if (!c.file.empty()) test::WriteFileBytes(path, c.file);
        bool active = false;
        EXPECT_NO_THROW(active = Pause(State(), now).Active()) << c.file;
        EXPECT_EQ(active, c.active) << c.file;
    }
    // A folder where the file should be.
    DeleteFileW(path.c_str());
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    EXPECT_NO_THROW(EXPECT_FALSE(Pause(State(), now).Active()));
    RemoveDirectoryW(path.c_str());
}

TEST_F(PauseFile, AFailedWriteThrowsAndThePauseRunsAllTheSame) {
    // Root ignores read-only bits: a folder in the file's place makes writes fail.
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    Pause pause(State(), now);
    EXPECT_THROW(pause.Start(Length::OneHour, now, localNow, kOff, TwoHoursEast), TarvelError);
    EXPECT_TRUE(pause.Active());
    EXPECT_EQ(pause.End(), now + 60 * Minute);
    RemoveDirectoryW(path.c_str());
}

// The system's conversions, which the form passes: whatever zone the machine has,
// local and UTC go back and forth, and a minute is a minute.
TEST(PauseSystemZone, LocalAndUtcGoBackAndForth) {
    for (const LocalTime local : {Jan(4, 12, 0), LocalTime{2027, 7, 15, 9, 30}, Jan(31, 23, 59)}) {
        const std::optional<UtcTicks> utc = SystemLocalToUtc(local);
        ASSERT_TRUE(utc.has_value());
        const std::optional<LocalTime> back = SystemUtcToLocal(*utc);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, local) << local.month << "/" << local.day;
        EXPECT_EQ(SystemLocalToUtc(local.MinutesLater(1)), *utc + Minute);
        // No zone is more than 14 hours from UTC.
        const UtcTicks wall = AsUtc(local);
        EXPECT_LE((wall > *utc ? wall - *utc : *utc - wall), 14 * 60 * Minute);
    }
    const UtcTicks before = SystemUtcNow();
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    const UtcTicks system = (static_cast<UtcTicks>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    EXPECT_LE(before, system);
    EXPECT_LT(system - before, 60 * Minute);
}

// In a zone with daylight saving each date takes its own rules. Wine takes its zone
// from TZ: ctest's rules_zone_tests runs this with TZ=Europe/Berlin.
TEST(PauseSystemZone, EachDateTakesItsZonesRules) {
    const char* zone = getenv("TARVEL_TEST_ZONE");
    if (!zone || std::string(zone) != "Europe/Berlin")
        GTEST_SKIP() << "runs in rules_zone_tests, with TZ=Europe/Berlin";
    EXPECT_EQ(SystemLocalToUtc(Jan(15, 12, 0)), AsUtc(Jan(15, 11, 0))) << "winter: an hour east";
    const LocalTime july{2027, 7, 15, 12, 0};
    EXPECT_EQ(SystemLocalToUtc(july), AsUtc({2027, 7, 15, 10, 0})) << "summer: two hours";
    // The clocks go back at 03:00 on Sunday 31 October 2027: from Saturday 19:00 to
    // Sunday 06:00 is twelve hours.
    const LocalTime saturday{2027, 10, 30, 19, 0};
    const UtcTicks now = AsUtc({2027, 10, 30, 17, 0});
    ASSERT_EQ(SystemLocalToUtc(saturday), now);
    test::TempDir dir;
    Pause pause(ProgramState(dir / L"Tarvel.ini"), now);
    pause.Start(Length::UntilTomorrow, now, saturday, kOff, SystemLocalToUtc);
    EXPECT_EQ(pause.End(), now + 12 * 60 * Minute);
    const std::optional<LocalTime> end = SystemUtcToLocal(*pause.End());
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(*end, LocalTime({2027, 10, 31, 6, 0}));
}

}  // namespace
