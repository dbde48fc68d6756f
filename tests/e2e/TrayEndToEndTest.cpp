// The real Tarvel.exe in Wine's virtual desktop, seen and driven as a user would:
// its tray icon, hint, menu and the work and rest cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/Identity.h"
#include "tests/support/DesktopTest.h"
#include "tests/support/TestSupport.h"

namespace {

// Where our only icon sits in the notification area of the 1024x768 virtual desktop.
constexpr int kIconX = test::TrayIconX, kIconY = test::TrayIconY;

using test::TrayPicture;
using test::Xdo;

using Lines = std::vector<std::string>;

// The hint while the rest runs.
const std::wstring kRestHint = L"Tarvel - Have a rest!";

// Whether the tray picture changes within the given time.
bool TrayChangesWithin(int ms) {
    const std::string first = TrayPicture();
    return test::WaitUntil([&] { return TrayPicture() != first; }, ms);
}

class TarvelOnDesktop : public test::TarvelDesktopTest {
protected:
    void SetUp() override {
        TarvelDesktopTest::SetUp();
        Xdo("mousemove 400 300");
    }
    // Section "Settings" as given; no automatic update check.
    std::string SettingsFile(const std::string& settings) const {
        return "[Settings]\r\nAutoUpdate=0\r\n" + settings;
    }
    void WriteSettings(const std::string& settings) {
        test::WriteFileBytes(SettingsPath(), SettingsFile(settings));
    }
    void Run(const std::string& settings) { Launch(SettingsFile(settings)); }
    // Tarvel runs and rests: its icon is in the tray, its hint says so and the icon
    // stands still. Waits for the rest to start.
    void ExpectResting() {
        ASSERT_TRUE(tarvel.Running()) << "Tarvel ended";
        ASSERT_NE(TrayPicture(), emptyTray) << "no tray icon";
        const std::wstring hint = test::HoverTrayHint(kRestHint, 15000);
        ASSERT_EQ(hint, kRestHint) << "the rest did not start";
        ASSERT_TRUE(test::PointerLeavesTray()) << "the hint stays";
        ASSERT_FALSE(TrayChangesWithin(2500)) << "the icon moves during the rest";
    }
    // A rest of five minutes, then F4 with the next work period of five minutes in
    // the settings: whether the icon moves again, as it does once work starts.
    bool F4StartsWork(bool canInterrupt) {
        const std::string interrupt = canInterrupt ? "CanInterrupt=1\r\n" : "CanInterrupt=0\r\n";
        {
            // Free before Tarvel runs: a failed look cannot pass for Tarvel holding it.
            test::HeldHotKey free(VK_F4);
            EXPECT_TRUE(free.Held()) << "F4 is taken before Tarvel starts";
        }
        Run("WorkPeriod=0\r\nRestPeriod=5\r\nAlertMethod=9\r\n" + interrupt);
        if (HasFatalFailure()) return false;
        ExpectResting();
        if (HasFatalFailure()) return false;
        WriteSettings("WorkPeriod=5\r\nRestPeriod=5\r\nAlertMethod=9\r\n" + interrupt);
        {
            // Tarvel holds the key whatever the setting: another program cannot have it.
            test::HeldHotKey other(VK_F4);
            EXPECT_FALSE(other.Held()) << "Tarvel does not hold F4";
        }
        LASTINPUTINFO before{};
        before.cbSize = sizeof before;
        EXPECT_TRUE(GetLastInputInfo(&before));
        EXPECT_TRUE(Xdo("key F4"));
        LASTINPUTINFO pressed{};
        pressed.cbSize = sizeof pressed;
        EXPECT_TRUE(test::WaitUntil(
            [&] { return GetLastInputInfo(&pressed) && pressed.dwTime != before.dwTime; }, 5000))
            << "the key did not arrive";
        return TrayChangesWithin(4000);
    }
    bool MenuOpen() const { return test::VisibleMenu(tarvel.id) != nullptr; }
};

TEST_F(TarvelOnDesktop, IconAnimatesTellsTheTimeAndExitsFromItsMenu) {
    ASSERT_NO_FATAL_FAILURE(Run("WorkPeriod=30\r\n"));
    EXPECT_NE(TrayPicture(), emptyTray);
    EXPECT_TRUE(TrayChangesWithin(4000)) << "the icon does not animate";
    test::Screenshot("tray-working");

    // Resting the pointer on the icon shows the time left.
    Xdo("mousemove " + std::to_string(kIconX) + " " + std::to_string(kIconY));
    Xdo("mousemove " + std::to_string(kIconX + 1) + " " + std::to_string(kIconY));
    std::wstring hint;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            hint = test::VisibleTooltip();
            return hint.find(L"Tarvel - 00:") == 0;
        },
        10000))
        << test::Narrow(hint);
    EXPECT_NE(hint.find(L"  left"), std::wstring::npos) << test::Narrow(hint);

    // A right click opens the menu; the last item is Exit.
    Xdo("click 3");
    ASSERT_TRUE(test::WaitUntil([&] { return MenuOpen(); }, 5000));
    test::Screenshot("tray-menu");
    const RECT menu = test::WindowRectOf(test::VisibleMenu(tarvel.id));
    Xdo("mousemove " + std::to_string(menu.left + 25) + " " + std::to_string(menu.bottom - 10));
    Sleep(300);
    Xdo("click 1");
    ASSERT_TRUE(tarvel.WaitForExit(15000));
    // Wine's desktop redraws the area on its own time: slow on a busy machine.
    EXPECT_TRUE(test::WaitUntil([&] { return TrayPicture() == emptyTray; }, 15000))
        << "the icon stays after Exit";
    const std::string text = test::ReadFileBytes(SettingsPath());
    EXPECT_NE(text.find("WorkPeriod=30\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("AlertMethod=3\r\nAutoRun=1\r\n"), std::string::npos) << text;
}

TEST_F(TarvelOnDesktop, RestStillsTheIconAndTheNextMovementAfterItStartsWork) {
    ASSERT_NO_FATAL_FAILURE(Run("WorkPeriod=0\r\nRestPeriod=1\r\nAlertMethod=9\r\n"));
    const ULONGLONG started = GetTickCount64();
    // The rest starts at the first tick: the icon stands still and answers no mouse.
    ASSERT_NO_FATAL_FAILURE(ExpectResting());
    // The pointer rests on the icon (its hint shows): the click arrives there.
    ASSERT_EQ(test::HoverTrayHint(kRestHint), kRestHint);
    LASTINPUTINFO before{};
    before.cbSize = sizeof before;
    ASSERT_TRUE(GetLastInputInfo(&before));
    ASSERT_TRUE(Xdo("click 3"));
    LASTINPUTINFO clicked{};
    clicked.cbSize = sizeof clicked;
    ASSERT_TRUE(test::WaitUntil(
        [&] { return GetLastInputInfo(&clicked) && clicked.dwTime != before.dwTime; }, 5000))
        << "the click did not arrive";
    POINT at{};
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_LE(std::abs(at.x - kIconX), 1);
    EXPECT_EQ(at.y, kIconY);
    wchar_t under[64] = L"";
    GetClassNameW(WindowFromPoint(at), under, 64);
    EXPECT_STREQ(under, L"Shell_TrayWnd") << "the click did not go to the notification area";
    // The menu opens within a second of a click once work runs (shown below).
    EXPECT_FALSE(test::WaitUntil([&] { return MenuOpen(); }, 1500))
        << "a menu opened during the rest";
    test::Screenshot("tray-rest-click");
    ASSERT_TRUE(test::PointerLeavesTray());
    EXPECT_FALSE(TrayChangesWithin(1500)) << "activity ended the rest";
    // The rest runs out a minute after it began; the next movement starts work.
    WriteSettings("WorkPeriod=5\r\nRestPeriod=1\r\nAlertMethod=9\r\n");
    Sleep(static_cast<DWORD>(65000 - std::min<ULONGLONG>(65000, GetTickCount64() - started)));
    EXPECT_FALSE(TrayChangesWithin(1500));
    ASSERT_TRUE(Xdo("mousemove 300 300"));
    EXPECT_TRUE(TrayChangesWithin(4000)) << "work did not start after the movement";
    // The same click on the icon, now at work, opens the menu.
    const std::wstring hint = test::HoverTrayHint(L"Tarvel - 00:0");
    ASSERT_EQ(hint.rfind(L"Tarvel - 00:0", 0), 0u) << test::Narrow(hint);
    ASSERT_TRUE(Xdo("click 3"));
    EXPECT_TRUE(test::WaitUntil([&] { return MenuOpen(); }, 1500))
        << "a right click at work opens no menu";
    // The record holds exactly what happened: a rest had in full, and the next period.
    EXPECT_EQ(RecordEvents(),
              (Lines{"work-start,0,", "rest-start,60,", "rest-complete,60,", "work-start,300,"}));
}

// The rest's seconds short, as the record says them.
int SecondsShort(const std::string& event) {
    return event.rfind("rest-early,", 0) == 0 ? std::atoi(event.c_str() + 11) : -1;
}

TEST_F(TarvelOnDesktop, F4EndsTheRestAtOnce) {
    EXPECT_TRUE(F4StartsWork(true)) << "F4 did not start work";
    // Ended early, some seconds into its five minutes.
    const Lines events = RecordEvents();
    ASSERT_EQ(events.size(), 4u) << ::testing::PrintToString(events);
    EXPECT_EQ(events[0], "work-start,0,");
    EXPECT_EQ(events[1], "rest-start,300,");
    EXPECT_GT(SecondsShort(events[2]), 200) << events[2];
    EXPECT_LT(SecondsShort(events[2]), 300) << events[2];
    EXPECT_EQ(events[3], "work-start,300,");
}

TEST_F(TarvelOnDesktop, F4DoesNothingWhenInterruptionIsOff) {
    EXPECT_FALSE(F4StartsWork(false)) << "F4 ended the rest";
    ASSERT_FALSE(HasFatalFailure());
    // Still resting, not gone: a still picture of an empty tray proves nothing.
    EXPECT_TRUE(tarvel.Running());
    EXPECT_NE(TrayPicture(), emptyTray) << "the icon went";
    EXPECT_EQ(test::HoverTrayHint(kRestHint), kRestHint) << "the rest ended";
    EXPECT_EQ(RecordEvents(), (Lines{"work-start,0,", "rest-start,300,"}));
    // The same key, given the same way, ends the rest with interruption on.
    tarvel.Kill();
    emptyTray = test::EmptyTrayPicture();
    EXPECT_TRUE(F4StartsWork(true)) << "F4 did not reach Tarvel";
    const Lines events = RecordEvents();
    ASSERT_EQ(events.size(), 6u) << ::testing::PrintToString(events);
    EXPECT_EQ(events[4].substr(0, 11), "rest-early,");
}

TEST_F(TarvelOnDesktop, PostponeFromTheMenuInTheWarningMinutes) {
    // A one-minute work period is in its warning minutes from the start.
    ASSERT_NO_FATAL_FAILURE(Run("WorkPeriod=1\r\nRestPeriod=1\r\nAlertMethod=9\r\n"));
    ASSERT_TRUE(TrayChangesWithin(4000)) << "the icon does not animate";
    Xdo("mousemove " + std::to_string(kIconX) + " " + std::to_string(kIconY));
    Xdo("click 3");
    ASSERT_TRUE(test::WaitUntil([&] { return MenuOpen(); }, 5000));
    test::Screenshot("tray-menu-postpone");
    // The first item: "Postpone 5 minutes (2 left)".
    const RECT menu = test::WindowRectOf(test::VisibleMenu(tarvel.id));
    Xdo("mousemove " + std::to_string(menu.left + 25) + " " + std::to_string(menu.top + 10));
    Sleep(300);
    Xdo("click 1");
    ASSERT_TRUE(test::WaitUntil([&] { return !MenuOpen(); }, 5000));
    // The hint tells five minutes (less the seconds since).
    Xdo("mousemove " + std::to_string(kIconX) + " " + std::to_string(kIconY));
    Xdo("mousemove " + std::to_string(kIconX + 1) + " " + std::to_string(kIconY));
    std::wstring hint;
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            hint = test::VisibleTooltip();
            return hint.find(L"Tarvel - 00:04:") == 0 || hint.find(L"Tarvel - 00:05:00") == 0;
        },
        10000))
        << test::Narrow(hint);
    // Five minutes are outside the warning minutes: the next menu is the usual one.
    Xdo("mousemove " + std::to_string(kIconX) + " " + std::to_string(kIconY));
    Xdo("click 3");
    ASSERT_TRUE(test::WaitUntil([&] { return MenuOpen(); }, 5000));
    Sleep(500);
    test::Screenshot("tray-menu-postponed-once");
    Xdo("mousemove 400 300");
    Xdo("click 1");
    EXPECT_TRUE(test::WaitUntil([&] { return !MenuOpen(); }, 5000));
    EXPECT_TRUE(tarvel.Running());
    // A one-minute period has no warning at two minutes, nor one at its start.
    EXPECT_EQ(RecordEvents(), (Lines{"work-start,60,", "postpone,300,"}));
}

// Tarvel's main form, which the session notifications go to.
HWND MainFormOf(DWORD processId) {
    const auto windows =
        test::FindTopWindows(identity::FormClass, identity::MainFormCaption, processId);
    return windows.empty() ? nullptr : windows.front();
}

std::wstring WaitForTooltip(const std::wstring& start, int ms) {
    std::wstring text;
    test::WaitUntil(
        [&] {
            text = test::VisibleTooltip();
            return text.find(start) == 0;
        },
        ms);
    return text;
}

// Wine never produces idle-free absences by itself either: the test simply gives no
// input for longer than the one-minute rest. GetLastInputInfo follows xdotool here.
TEST_F(TarvelOnDesktop, NoInputForTheRestPeriodCountsAsTheRest) {
    ASSERT_NO_FATAL_FAILURE(Run("WorkPeriod=5\r\nRestPeriod=1\r\nAlertMethod=9\r\n"));
    ASSERT_TRUE(TrayChangesWithin(4000)) << "the icon does not animate";
    Sleep(63000);
    EXPECT_TRUE(TrayChangesWithin(3000)) << "a rest started";
    Xdo("mousemove 300 300");
    const std::wstring balloon = WaitForTooltip(L"Your time away counted as a rest.", 10000);
    test::Screenshot("tray-away-counted");
    EXPECT_EQ(balloon, L"Your time away counted as a rest.");
    // A full work period from the movement on, not what was left of the old one
    // (about 00:03:55).
    const std::wstring hint = test::HoverTrayHint(L"Tarvel - 00:0");
    EXPECT_TRUE(hint == L"Tarvel - 00:05:00  left" || hint.rfind(L"Tarvel - 00:04:5", 0) == 0)
        << test::Narrow(hint);
    // The time away, a minute and some seconds of no input, counted as the rest.
    const Lines events = RecordEvents();
    ASSERT_EQ(events.size(), 3u) << ::testing::PrintToString(events);
    EXPECT_EQ(events[0], "work-start,300,");
    ASSERT_EQ(events[1].rfind("away,", 0), 0u) << events[1];
    EXPECT_GE(std::atoi(events[1].c_str() + 5), 60) << events[1];
    EXPECT_LT(std::atoi(events[1].c_str() + 5), 120) << events[1];
    EXPECT_EQ(events[1].substr(events[1].size() - 5), ",idle") << events[1];
    EXPECT_EQ(events[2], "work-start,300,");
}

// A balloon outlives the Tarvel that showed it for some seconds, its tail over the
// notification area: the empty tray is taken once it has gone, else the tail's
// going would pass for the next Tarvel's icon.
TEST_F(TarvelOnDesktop, TheEmptyTrayIsTakenOnceALeftBalloonHasGone) {
    ASSERT_NO_FATAL_FAILURE(Run("WorkPeriod=30\r\n"));
    // A click on the icon tells the time left in a balloon.
    Xdo("mousemove " + std::to_string(kIconX) + " " + std::to_string(kIconY));
    Xdo("click 1");
    ASSERT_TRUE(test::WaitUntil([] { return !test::VisibleTooltips().empty(); }, 5000))
        << "no balloon";
    Xdo("mousemove 400 300");
    tarvel.Kill();
    const std::string empty = test::EmptyTrayPicture();
    EXPECT_TRUE(test::VisibleTooltips().empty());
    EXPECT_FALSE(test::WaitUntil([&] { return TrayPicture() != empty; }, 12000))
        << "the empty tray's picture changed with nothing running";
}

// Wine sends no session notifications: the test sends the real window what Windows
// would.
TEST_F(TarvelOnDesktop, ARestDueWhileTheSessionIsLockedWaitsForTheUnlock) {
    ASSERT_NO_FATAL_FAILURE(Run("WorkPeriod=1\r\nRestPeriod=5\r\nAlertMethod=9\r\n"));
    HWND form = MainFormOf(tarvel.id);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(PostMessageW(form, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0));
    Sleep(63000);
    ASSERT_TRUE(tarvel.Running());
    // The rest is due...
    Xdo("mousemove " + std::to_string(kIconX) + " " + std::to_string(kIconY));
    Xdo("mousemove " + std::to_string(kIconX + 1) + " " + std::to_string(kIconY));
    const std::wstring hint = WaitForTooltip(L"Tarvel - 00:00:00", 10000);
    EXPECT_EQ(hint.find(L"Tarvel - 00:00:00"), 0u) << test::Narrow(hint);
    ASSERT_TRUE(test::PointerLeavesTray());
    // ...and does not start while the session is locked.
    EXPECT_TRUE(TrayChangesWithin(3000)) << "the rest started in an empty room";
    ASSERT_TRUE(PostMessageW(form, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0));
    ASSERT_NO_FATAL_FAILURE(ExpectResting());
    test::Screenshot("tray-rest-after-unlock");
}

// Wine's shell always accepts notifications: a stand-in state file speaks for it.
TEST_F(TarvelOnDesktop, APresentationHoldsTheRestUntilItEnds) {
    const std::wstring stateFile = dir / L"shell-state.txt";
    test::WriteFileBytes(stateFile, "4");  // presentation mode
    SetEnvironmentVariableW(L"TARVEL_NOTIFICATION_STATE_FILE", stateFile.c_str());
    ASSERT_NO_FATAL_FAILURE(Run("WorkPeriod=0\r\nRestPeriod=1\r\nAlertMethod=9\r\n"));
    SetEnvironmentVariableW(L"TARVEL_NOTIFICATION_STATE_FILE", nullptr);
    // The rest is due and held...
    const std::wstring hint = test::HoverTrayHint(L"Tarvel - The rest waits", 15000);
    test::Screenshot("tray-rest-held");
    EXPECT_EQ(hint, L"Tarvel - The rest waits for the presentation or full-screen program.");
    ASSERT_TRUE(test::PointerLeavesTray());
    // ...and the icon goes on moving.
    EXPECT_TRUE(TrayChangesWithin(3000)) << "the rest started over the presentation";
    test::WriteFileBytes(stateFile, "5");
    ASSERT_NO_FATAL_FAILURE(ExpectResting());
}

}  // namespace
