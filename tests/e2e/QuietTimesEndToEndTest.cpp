// The real Tarvel.exe outside its working hours and in a pause chosen from its tray
// menu: the still icon, the hints, the pause kept across a restart, and Resume.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/Dates.h"
#include "tests/support/DesktopTest.h"
#include "tests/support/TestSupport.h"

namespace {

using test::Xdo;

bool TrayChangesWithin(int ms) {
    const std::string first = test::TrayPicture();
    return test::WaitUntil([&] { return test::TrayPicture() != first; }, ms);
}

// The local wall time so many minutes from now, to the minute.
SYSTEMTIME LocalMinutesFromNow(int minutes) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    now.wSecond = 0;
    now.wMilliseconds = 0;
    FILETIME ticks{};
    SystemTimeToFileTime(&now, &ticks);
    ticks = TicksFileTime(FileTimeTicks(ticks) + static_cast<uint64_t>(minutes) * 60 * 10'000'000);
    SYSTEMTIME later{};
    FileTimeToSystemTime(&ticks, &later);
    return later;
}

std::string ClockText(const SYSTEMTIME& t) {
    char text[8];
    std::snprintf(text, sizeof text, "%02u:%02u", t.wHour, t.wMinute);
    return text;
}

// "Mon 08:00" as the user's locale writes it: the short day name and the time
// without seconds.
std::wstring DayAndTime(const SYSTEMTIME& t) {
    wchar_t day[64] = L"", time[64] = L"";
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SABBREVDAYNAME1 + (t.wDayOfWeek + 6) % 7, day,
                    64);
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_NOSECONDS, &t, nullptr, time, 64);
    return std::wstring(day) + L" " + time;
}

class QuietTimesOnDesktop : public test::TarvelDesktopTest {
protected:
    void SetUp() override {
        TarvelDesktopTest::SetUp();
        Xdo("mousemove 400 300");
    }
    void Run(const std::string& settings) {
        Launch("[Settings]\r\nAutoUpdate=0\r\nAlertMethod=9\r\n" + settings);
    }
    // Starts Tarvel again on the settings file it left.
    void Relaunch() {
        tarvel = test::StartProcess(dir / L"Tarvel.exe");
        ASSERT_TRUE(tarvel.handle);
        ASSERT_NE(test::WaitForTarvelWindow(tarvel.id), nullptr);
        ASSERT_TRUE(test::WaitUntil([&] { return test::TrayPicture() != emptyTray; }, 15000))
            << "no tray icon";
    }
    void Click(POINT at) {
        Xdo("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
        Sleep(300);
        Xdo("click 1");
    }
    // The visible menus of Tarvel: the tray's, and its submenu once one is open.
    std::vector<HWND> Menus() const {
        std::vector<HWND> shown;
        for (HWND w : test::FindTopWindows(L"#32768", L"", tarvel.id))
            if (IsWindowVisible(w)) shown.push_back(w);
        return shown;
    }
    bool MenusClosed() {
        return test::WaitUntil([&] { return Menus().empty(); }, 5000);
    }
    bool BalloonSays(const std::wstring& text) {
        return test::WaitUntil(
            [&] {
                for (const std::wstring& shown : test::VisibleTooltips())
                    if (shown.find(text) != std::wstring::npos) return true;
                return false;
            },
            10000);
    }
};

// Hours that exclude now: a whole work period passes without a warning or a rest,
// the icon holds still and the hint says when the hours begin. The same Tarvel with
// the hours off rests at once.
TEST_F(QuietTimesOnDesktop, OutsideTheHoursNothingHappensForAWholeWorkPeriod) {
    const SYSTEMTIME start = LocalMinutesFromNow(120);
    const SYSTEMTIME end = LocalMinutesFromNow(180);
    const std::string hours =
        "WorkDays=127\r\nWorkStart=" + ClockText(start) + "\r\nWorkEnd=" + ClockText(end) + "\r\n";
    ASSERT_NO_FATAL_FAILURE(Run("WorkPeriod=1\r\nRestPeriod=1\r\nWorkHours=1\r\n" + hours));
    const std::wstring expected = L"Tarvel - Outside working hours until " + DayAndTime(start);
    const std::wstring hint = test::HoverTrayHint(L"Tarvel - Outside", 15000);
    test::Screenshot("tray-outside-working-hours");
    EXPECT_EQ(hint, expected) << test::Narrow(hint);
    ASSERT_TRUE(test::PointerLeavesTray());
    EXPECT_FALSE(TrayChangesWithin(3000)) << "the icon moves outside the hours";
    // A minute's work period and more: no warning, no rest.
    Sleep(65000);
    ASSERT_TRUE(tarvel.Running());
    for (const std::wstring& shown : test::VisibleTooltips())
        EXPECT_EQ(shown.find(L"left"), std::wstring::npos) << test::Narrow(shown);
    EXPECT_EQ(test::HoverTrayHint(L"Tarvel - Outside", 15000), expected);
    ASSERT_TRUE(test::PointerLeavesTray());
    // The record says the same: a period begun and at once out of the hours, no rest.
    char until[32];
    std::snprintf(until, sizeof until, "until %04u-%02u-%02uT%s", start.wYear, start.wMonth,
                  start.wDay, ClockText(start).c_str());
    EXPECT_EQ(RecordEvents(),
              (std::vector<std::string>{"work-start,60,", std::string("off-hours,,") + until}));

    // With the hours off the same icon moves, and a period of none rests at once.
    tarvel.Kill();
    emptyTray = test::EmptyTrayPicture();
    ASSERT_NO_FATAL_FAILURE(Run("WorkPeriod=5\r\nRestPeriod=1\r\nWorkHours=0\r\n" + hours));
    EXPECT_TRUE(TrayChangesWithin(3000)) << "the icon stands still with the hours off";
    tarvel.Kill();
    emptyTray = test::EmptyTrayPicture();
    ASSERT_NO_FATAL_FAILURE(Run("WorkPeriod=0\r\nRestPeriod=1\r\nWorkHours=0\r\n" + hours));
    EXPECT_EQ(test::HoverTrayHint(L"Tarvel - Have", 15000), L"Tarvel - Have a rest!");
    EXPECT_EQ(RecordEvents().back(), "rest-start,60,");
}

// Thirty minutes from the tray menu's Pause submenu: the paused picture and its hint,
// kept across Exit and a new start, and Resume begins a fresh period with a balloon.
TEST_F(QuietTimesOnDesktop, APauseFromTheMenuSurvivesARestartAndResumeBeginsAFreshPeriod) {
    ASSERT_NO_FATAL_FAILURE(Run("WorkPeriod=30\r\nMicroBreaks=0\r\n"));
    ASSERT_TRUE(TrayChangesWithin(4000)) << "the icon does not animate";
    const std::string moving = test::TrayPicture();

    // Pause, a separator, Statistics, Help, About, a separator, Option, Update, a separator, Exit.
    HWND menu = test::OpenTrayMenu(tarvel.id);
    ASSERT_NE(menu, nullptr) << "a right click on the icon opens no menu";
    Click(test::MenuRowCentre(menu, "i-iii-ii-i", 0));
    ASSERT_TRUE(test::WaitUntil([&] { return Menus().size() == 2; }, 5000)) << "no submenu";
    HWND submenu = Menus()[0] == menu ? Menus()[1] : Menus()[0];
    Sleep(300);
    test::Screenshot("tray-menu-pause-submenu");
    // 30 minutes, 1 hour, 2 hours, Until tomorrow, Until I resume.
    const SYSTEMTIME until = LocalMinutesFromNow(30);
    Click(test::MenuRowCentre(submenu, "iiiii", 0));
    ASSERT_TRUE(MenusClosed());

    const std::wstring paused = test::HoverTrayHint(L"Tarvel - Paused", 15000);
    test::Screenshot("tray-paused-hint");
    // The pause ends thirty minutes from the click, within the minute it was made.
    const std::wstring expected = L"Tarvel - Paused until " + DayAndTime(until);
    const std::wstring later = L"Tarvel - Paused until " + DayAndTime(LocalMinutesFromNow(31));
    EXPECT_TRUE(paused == expected || paused == later) << test::Narrow(paused);
    ASSERT_TRUE(test::PointerLeavesTray());
    EXPECT_FALSE(TrayChangesWithin(3000)) << "the icon moves in a pause";
    EXPECT_NE(test::TrayPicture(), moving);
    const std::string pausedPicture = test::TrayPicture();

    // Exit from the menu's last row; the pause stays in the settings file.
    menu = test::OpenTrayMenu(tarvel.id);
    ASSERT_NE(menu, nullptr);
    Click(test::MenuRowCentre(menu, "i-iii-ii-i", 9));
    ASSERT_TRUE(test::WaitUntil([&] { return !tarvel.Running(); }, 15000)) << "Exit did not end it";
    const std::string file = test::ReadFileBytes(SettingsPath());
    EXPECT_NE(file.find("[Pause]"), std::string::npos) << file;
    emptyTray = test::EmptyTrayPicture();

    ASSERT_NO_FATAL_FAILURE(Relaunch());
    EXPECT_EQ(test::HoverTrayHint(L"Tarvel - Paused", 15000), paused);
    ASSERT_TRUE(test::PointerLeavesTray());
    EXPECT_EQ(test::TrayPicture(), pausedPicture);
    EXPECT_FALSE(TrayChangesWithin(3000)) << "the icon moves in a pause after a restart";

    // Resume takes the pause's place at the top.
    menu = test::OpenTrayMenu(tarvel.id);
    ASSERT_NE(menu, nullptr);
    Sleep(300);
    test::Screenshot("tray-menu-resume");
    Click(test::MenuRowCentre(menu, "i-iii-ii-i", 0));
    ASSERT_TRUE(MenusClosed());
    EXPECT_TRUE(BalloonSays(L"The pause is over")) << "no balloon";
    EXPECT_TRUE(TrayChangesWithin(4000)) << "the icon stands still after Resume";
    const std::wstring fresh = test::HoverTrayHint(L"Tarvel - 00:", 15000);
    EXPECT_TRUE(fresh == L"Tarvel - 00:30:00  left" || fresh.rfind(L"Tarvel - 00:29:", 0) == 0)
        << test::Narrow(fresh);
    ASSERT_TRUE(test::PointerLeavesTray());
}

// The settings file an earlier release wrote: Tarvel counts at any hour, and its Exit
// writes the new keys' defaults (hours off, Monday to Friday, 08:00 to 18:00, calls
// holding the rest) beside the user's own values.
TEST_F(QuietTimesOnDesktop, AnEarlierReleasesSettingsGetTheDefaults) {
    ASSERT_NO_FATAL_FAILURE(
        Launch("[Settings]\r\nAlertMethod=3\r\nAutoRun=0\r\nAutoUpdate=0\r\nCanInterrupt=1\r\n"
               "Language=English - 1033\r\nMusicFile=Canon in D.mid\r\nPlayMethod=1\r\n"
               "RestPeriod=10\r\nScreenSaver=\r\nSSMethod=0\r\nWorkPeriod=45\r\n"
               "AwayCountsAsRest=1\r\nHoldForPresentations=1\r\n"));
    const std::wstring hint = test::HoverTrayHint(L"Tarvel - 00:", 15000);
    EXPECT_TRUE(hint == L"Tarvel - 00:45:00  left" || hint.rfind(L"Tarvel - 00:44:", 0) == 0)
        << test::Narrow(hint);
    ASSERT_TRUE(test::PointerLeavesTray());
    EXPECT_TRUE(TrayChangesWithin(4000)) << "the icon stands still";
    const std::string before = test::ReadFileBytes(SettingsPath());
    ASSERT_EQ(before.find("WorkHours="), std::string::npos) << before;
    HWND menu = test::OpenTrayMenu(tarvel.id);
    ASSERT_NE(menu, nullptr);
    Click(test::MenuRowCentre(menu, "i-iii-ii-i", 9));  // Exit
    ASSERT_TRUE(test::WaitUntil([&] { return !tarvel.Running(); }, 15000)) << "Exit did not end it";
    const std::string file = test::ReadFileBytes(SettingsPath());
    for (const char* line :
         {"WorkPeriod=45\r\n", "MicroBreaks=0\r\n", "HoldForMeetings=1\r\n", "WorkHours=0\r\n",
          "WorkDays=31\r\n", "WorkStart=08:00\r\n", "WorkEnd=18:00\r\n", "KeepRecord=1\r\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line << file;
    EXPECT_EQ(file.find("[Pause]"), std::string::npos) << file;
}

}  // namespace
