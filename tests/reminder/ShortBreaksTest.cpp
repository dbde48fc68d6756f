// The short breaks through the main form: its veil on every monitor the seam names,
// its seconds against the hooks' input, clicks, the shell, the lock, the tray's hint
// and menu, and the sound.
#include "tests/reminder/MainFormFixture.h"

#include <shellapi.h>
#include <wtsapi32.h>

namespace {

// A minute's interval and ten seconds a break, with the sound; no rest for 50 minutes.
const char kShortBreaks[] =
    "WorkPeriod=50\r\nAlertMethod=9\r\nMicroBreaks=1\r\nMicroInterval=1\r\nMicroLength=10\r\n"
    "MicroSound=1\r\n";

class ShortBreaksTest : public MainFormTest {
protected:
    void Start() {
        MainFormTest::Start();
        form->ShortBreakSound = [this] { ++sounds; };
    }
    void StartWith(const std::string& settings) {
        WriteSettings(settings);
        Start();
        // The seam is read at each Show.
        if (!monitors.empty()) form->VeilMonitors = [this] { return monitors; };
    }
    // The user works: input on every tick.
    void Work(int seconds) {
        idleMs = 0;
        Tick(seconds);
    }
    // No input: the idle time grows with the clock.
    void LookAway(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            idleMs += 1000;
            Tick();
        }
    }
    bool Shown() const { return form->ShortBreakVeil.Shown(); }
    std::wstring SecondsShown() const { return form->ShortBreakVeil.Seconds(); }
    std::wstring Hint() {
        form->TrayIconMouseMove();
        return form->TrayIcon.Hint();
    }

    std::vector<VeilMonitor> monitors;
    int sounds = 0;
};

TEST_F(ShortBreaksTest,
       TheVeilShowsAfterTheIntervalOnEveryMonitorAndEndsWhenTheEyesHadTheirSeconds) {
    monitors = {{{0, 0, 640, 480}, 96}, {{640, 0, 1280, 480}, 144}};
    StartWith(kShortBreaks);
    EXPECT_EQ(Hint(), L"Tarvel - 00:50:00  left - next short break in 00:01:00");
    Work(59);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Hint(), L"Tarvel - 00:49:01  left - next short break in 00:00:01");
    Work(1);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(form->ShortBreakVeil.Text(), L"Look at something far away");
    EXPECT_EQ(SecondsShown(), L"10");
    const std::vector<HWND> windows = form->ShortBreakVeil.Windows();
    ASSERT_EQ(windows.size(), 2u);
    for (size_t i = 0; i < windows.size(); ++i) {
        RECT r{};
        GetWindowRect(windows[i], &r);
        EXPECT_EQ(r.left, monitors[i].rect.left) << i;
        EXPECT_EQ(r.right, monitors[i].rect.right) << i;
        const LONG_PTR ex = GetWindowLongPtrW(windows[i], GWL_EXSTYLE);
        EXPECT_TRUE(ex & WS_EX_NOACTIVATE) << i;
        EXPECT_TRUE(ex & WS_EX_TOPMOST) << i;
        EXPECT_TRUE(IsWindowVisible(windows[i])) << i;
        // Owned, so the shell gives it no taskbar button.
        EXPECT_NE(GetWindow(windows[i], GW_OWNER), nullptr) << i;
        EXPECT_NE(GetForegroundWindow(), windows[i]) << i;
    }
    EXPECT_GT(form->ShortBreakVeil.TitleFontHeight(1), form->ShortBreakVeil.TitleFontHeight(0))
        << "each monitor at its own DPI";
    EXPECT_EQ(Hint(), L"Tarvel - 00:49:00  left - next short break in 00:00:00");

    LookAway(9);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(SecondsShown(), L"1");
    EXPECT_EQ(sounds, 0);
    LookAway(1);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(sounds, 1);
    for (HWND window : windows) EXPECT_FALSE(IsWindow(window)) << "the windows go with the veil";
    // The next one an interval later.
    Work(59);
    EXPECT_FALSE(Shown());
    Work(1);
    EXPECT_TRUE(Shown());
}

TEST_F(ShortBreaksTest, InputRestartsTheSecondsAndAVeilTypedThroughGivesUpWithoutASound) {
    StartWith(kShortBreaks);
    Work(60);
    ASSERT_TRUE(Shown());
    LookAway(6);
    EXPECT_EQ(SecondsShown(), L"4");
    // A key the hook sees starts the count again at once, before the next tick.
    form->KeyboardHookKeyAction();
    EXPECT_EQ(SecondsShown(), L"10");
    // The second the key came in does not count.
    LookAway(5);
    EXPECT_EQ(SecondsShown(), L"6");
    form->MouseHookMouseMove();
    EXPECT_EQ(SecondsShown(), L"10");
    // Typing on: three times its length after it showed, it gives up.
    for (int i = 11; i < 30; ++i) {
        ASSERT_TRUE(Shown()) << i;
        form->KeyboardHookKeyAction();
        LookAway(1);
    }
    EXPECT_FALSE(Shown());
    EXPECT_EQ(sounds, 0);
}

TEST_F(ShortBreaksTest, AClickOnTheVeilEndsItWithoutASoundAndReachesNothingBelow) {
    StartWith(kShortBreaks);
    Work(60);
    ASSERT_TRUE(Shown());
    const HWND veil = form->ShortBreakVeil.Windows().at(0);
    SendMessageW(veil, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(IsWindow(veil));
    EXPECT_EQ(sounds, 0);
    Work(59);
    EXPECT_FALSE(Shown());
    Work(1);
    EXPECT_TRUE(Shown());
}

// The shell's state holds the veil whatever HoldForPresentations says; the veil that
// shows is not taken for a full-screen program of its own.
TEST_F(ShortBreaksTest, APresentationDropsTheShortBreakAndTheVeilIsNotHeldByItself) {
    StartWith(std::string(kShortBreaks) + "HoldForPresentations=0\r\n");
    Work(58);
    EXPECT_EQ(shellAsked, 0) << "the shell is asked only when a short break is near";
    shellState = QUNS_PRESENTATION_MODE;
    Work(2);
    EXPECT_GT(shellAsked, 0);
    EXPECT_FALSE(Shown());
    shellState = QUNS_ACCEPTS_NOTIFICATIONS;
    Work(1);
    EXPECT_FALSE(Shown()) << "a held short break is dropped, not kept";
    Work(59);
    ASSERT_TRUE(Shown());
    // Windows may call our own veil a busy full screen: it stays.
    shellState = QUNS_BUSY;
    LookAway(3);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(SecondsShown(), L"7");
    // A presentation that starts takes it down.
    shellState = QUNS_PRESENTATION_MODE;
    LookAway(1);
    EXPECT_FALSE(Shown());
    // Before the veil shows, a busy full screen holds it...
    shellState = QUNS_BUSY;
    Work(60);
    EXPECT_FALSE(Shown());
    // ...and the one after it shows once the screen is free.
    shellState = QUNS_ACCEPTS_NOTIFICATIONS;
    Work(60);
    EXPECT_TRUE(Shown());
}

// A call drops a due short break and ends a veil that shows; the registry is read
// only when one falls due or shows. With calls not held, the same call changes nothing.
TEST_F(ShortBreaksTest, ACallDropsTheShortBreakAndEndsTheVeil) {
    StartWith(kShortBreaks);
    inCall = true;
    Work(58);
    EXPECT_EQ(callAsked, 0) << "read only when a short break is near";
    Work(2);
    EXPECT_GT(callAsked, 0);
    EXPECT_FALSE(Shown());
    inCall = false;
    Work(1);
    EXPECT_FALSE(Shown()) << "a held short break is dropped, not kept";
    Work(59);
    ASSERT_TRUE(Shown());
    LookAway(3);
    EXPECT_TRUE(Shown());
    inCall = true;
    LookAway(1);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(sounds, 0);
}

TEST_F(ShortBreaksTest, WithCallsNotHeldACallLeavesThemAlone) {
    // Held, the same call is read and drops the break.
    StartWith(kShortBreaks);
    inCall = true;
    Work(60);
    ASSERT_GT(callAsked, 0);
    ASSERT_FALSE(Shown());
    form.reset();
    callAsked = 0;
    StartWith(std::string(kShortBreaks) + "HoldForMeetings=0\r\n");
    inCall = true;
    Work(60);
    ASSERT_TRUE(Shown());
    LookAway(10);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(sounds, 1) << "had in full";
    EXPECT_EQ(callAsked, 0);
}

TEST_F(ShortBreaksTest, TheLockTakesTheVeilDownAndALongOneCountsAsTheBreak) {
    StartWith(kShortBreaks);
    Work(60);
    ASSERT_TRUE(Shown());
    SendMessageW(form->Handle(), WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
    EXPECT_FALSE(Shown());
    LookAway(10);
    EXPECT_FALSE(Shown()) << "a veil in an empty room";
    SendMessageW(form->Handle(), WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
    Work(1);
    EXPECT_FALSE(Shown()) << "ten seconds locked are the break";
    Work(59);
    EXPECT_TRUE(Shown());
    // A shorter lock is none: the veil comes back with the unlock.
    SendMessageW(form->Handle(), WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
    EXPECT_FALSE(Shown());
    LookAway(3);
    SendMessageW(form->Handle(), WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
    Work(1);
    EXPECT_TRUE(Shown()) << "three seconds locked brought it back";
}

TEST_F(ShortBreaksTest, TheTrayMenuSkipsTheNextOneAndTheHintCountsPastIt) {
    StartWith(kShortBreaks);
    form->UpdatePostponeItem();
    ASSERT_TRUE(form->PopupSkipShortBreak.Visible());
    EXPECT_TRUE(form->N0.Visible());
    EXPECT_FALSE(form->PopupPostpone.Visible());
    EXPECT_EQ(form->PopupSkipShortBreak.Caption(), L"Skip the next short break");
    Work(30);
    form->PopupSkipShortBreak.Click();
    form->UpdatePostponeItem();
    EXPECT_FALSE(form->PopupSkipShortBreak.Enabled()) << "one skip at a time";
    EXPECT_EQ(Hint(), L"Tarvel - 00:49:30  left - next short break in 00:01:30");
    Work(30);
    EXPECT_FALSE(Shown());
    form->UpdatePostponeItem();
    EXPECT_TRUE(form->PopupSkipShortBreak.Enabled());
    Work(60);
    ASSERT_TRUE(Shown());
    // While one shows, the item ends it.
    form->PopupSkipShortBreak.Click();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(sounds, 0);
}

TEST_F(ShortBreaksTest, NoShortBreakFallsInTheWarningMinutesAndTheRestRestartsTheCount) {
    StartWith(
        "WorkPeriod=4\r\nRestPeriod=1\r\nAlertMethod=9\r\nMicroBreaks=1\r\nMicroInterval=1\r\n"
        "MicroLength=10\r\n");
    Work(60);
    ASSERT_TRUE(Shown());
    LookAway(10);
    EXPECT_FALSE(Shown());
    // From 2:00 left the rest is near: none falls, and the hint says nothing of them.
    Work(70);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Hint(), L"Tarvel - 00:01:40  left");
    Work(101);
    ASSERT_TRUE(form->RestTimer.Enabled());
    EXPECT_FALSE(Shown());
    // The rest restarts the count: a full interval of work after it.
    Tick(61);
    ASSERT_TRUE(form->Cycle.RestFinished());
    form->KeyboardHookKeyAction();
    ASSERT_TRUE(form->WorkTimer.Enabled());
    Work(59);
    EXPECT_FALSE(Shown());
    Work(1);
    EXPECT_TRUE(Shown());
}

// Short breaks off: no veil, no shell asked, no menu item, the hint and the cycle as
// they always were.
TEST_F(ShortBreaksTest, TurnedOffNothingChanges) {
    for (const char* on : {"MicroBreaks=1\r\n", "MicroBreaks=0\r\n"}) {
        SCOPED_TRACE(on);
        form.reset();
        shellAsked = 0;
        // A fresh installation each: no rests of the day before in the hint.
        DeleteFileW(GetRecordFileName().c_str());
        StartWith(std::string("WorkPeriod=5\r\nRestPeriod=1\r\nAlertMethod=9\r\nMicroInterval=1\r\n"
                              "MicroLength=10\r\n") +
                  on);
        const bool shortBreaks = on[12] == '1';
        form->UpdatePostponeItem();
        EXPECT_EQ(form->PopupSkipShortBreak.Visible(), shortBreaks);
        bool veilSeen = false;
        for (int i = 0; i < 150; ++i) {
            Work(1);
            veilSeen = veilSeen || Shown();
        }
        EXPECT_EQ(veilSeen, shortBreaks);
        EXPECT_EQ(form->Cycle.WorkLeft(), 150);
        const std::wstring plain = L"Tarvel - 00:02:30  left";
        EXPECT_EQ(Hint() == plain, !shortBreaks) << test::Narrow(Hint());
        if (shortBreaks)
            EXPECT_GT(shellAsked, 0);
        else
            EXPECT_EQ(shellAsked, 0);
        Work(151);
        EXPECT_FALSE(Shown());
        EXPECT_TRUE(form->RestTimer.Enabled());
    }
}

TEST_F(ShortBreaksTest, TheOptionsDialogTurnsThemOnAndOffWhileTheyRun) {
    StartWith(kShortBreaks);
    Work(60);
    ASSERT_TRUE(Shown());
    form->ShowOptionDialog = [&] {
        WriteSettings("WorkPeriod=50\r\nAlertMethod=9\r\nMicroBreaks=0\r\n");
    };
    form->ActionOption.Execute();
    EXPECT_FALSE(Shown());
    Work(120);
    EXPECT_FALSE(Shown());
    form->ShowOptionDialog = [&] { WriteSettings(kShortBreaks); };
    form->ActionOption.Execute();
    Work(59);
    EXPECT_FALSE(Shown());
    Work(1);
    EXPECT_TRUE(Shown());
}

TEST_F(ShortBreaksTest, ANewInstallationHasThemAndAnEarlierReleasesFileDoesNot) {
    MainFormTest::Start();
    form->UpdatePostponeItem();
    EXPECT_TRUE(form->Micro.On()) << "no settings file: a new installation";
    form.reset();
    WriteSettings("WorkPeriod=50\r\nAlertMethod=9\r\nHoldForPresentations=1\r\n");
    MainFormTest::Start();
    EXPECT_FALSE(form->Micro.On());
}

}  // namespace
