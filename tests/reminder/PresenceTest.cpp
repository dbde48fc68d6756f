// Time away, the locked session and presentations, through the main form with the
// presence seam in the test's hands.
#include "tests/reminder/MainFormFixture.h"

#include <shellapi.h>
#include <wtsapi32.h>

#include <cstdlib>

#include "foundation/Presence.h"

namespace {

void SessionChange(TMainForm& form, WPARAM change) {
    SendMessageW(form.Handle(), WM_WTSSESSION_CHANGE, change, 0);
}

TEST_F(MainFormTest, SleepLongerThanTheRestCountsAsTheRestWithOneBalloon) {
    WriteSettings("WorkPeriod=3\r\nRestPeriod=1\r\nAlertMethod=9\r\n");
    Start();
    EXPECT_TRUE(form->SessionNotificationRegistered());
    Tick(10);
    sleptMs += 30 * 60 * 1000;  // the lid closed for half an hour
    Tick(300);
    EXPECT_TRUE(form->WorkTimer.Enabled());
    EXPECT_FALSE(form->RestTimer.Enabled()) << "an alert started after the time away";
    EXPECT_FALSE(form->TrayIcon.LastBalloon().shown);
    WriteSettings("WorkPeriod=4\r\nRestPeriod=1\r\nAlertMethod=9\r\n");
    form->MouseHookMouseMove();
    EXPECT_EQ(form->Cycle.WorkLeft(), 240);
    const auto& b = form->TrayIcon.LastBalloon();
    EXPECT_TRUE(b.shown);
    EXPECT_EQ(b.text, L"Your time away counted as a rest.");
    // Once: the next activity is ordinary work.
    form->TrayIcon.HideBalloonHint();
    Tick();
    form->MouseHookMouseMove();
    EXPECT_FALSE(form->TrayIcon.LastBalloon().shown);
    EXPECT_EQ(form->Cycle.WorkLeft(), 239);
}

TEST_F(MainFormTest, SleepShorterThanTheRestLeavesTheCountWhereItWas) {
    WriteSettings("WorkPeriod=3\r\nRestPeriod=10\r\nAlertMethod=9\r\n");
    Start();
    Tick(10);
    sleptMs += 5 * 60 * 1000;
    Tick();
    EXPECT_EQ(form->Cycle.WorkLeft(), 169);
    form->MouseHookMouseMove();
    EXPECT_FALSE(form->TrayIcon.LastBalloon().shown);
}

TEST_F(MainFormTest, LockStopsTheRunningMusicAndTheUnlockBringsItBack) {
    test::WriteFileBytes(dir / L"Music\\tone.wav", test::WavTone(5));
    WriteSettings(
        "WorkPeriod=0\r\nRestPeriod=5\r\nAlertMethod=1\r\nPlayMethod=0\r\nMusicFile=tone.wav\r\n");
    Start();
    Tick();
    ASSERT_TRUE(form->MediaPlayer.IsOpen());
    SessionChange(*form, WTS_SESSION_LOCK);
    EXPECT_FALSE(form->MediaPlayer.IsOpen());
    Tick(10);
    EXPECT_FALSE(form->MediaPlayer.IsOpen()) << "music in an empty room";
    EXPECT_EQ(form->Cycle.RestLeft(), 290) << "the rest counts on";
    SessionChange(*form, WTS_SESSION_UNLOCK);
    Tick();
    EXPECT_TRUE(form->MediaPlayer.IsOpen());
    EXPECT_EQ(form->MediaPlayer.Mode(), MediaMode::Playing);
}

TEST_F(MainFormTest, ARestDueWhileLockedWaitsForTheUnlock) {
    WriteSettings("WorkPeriod=1\r\nRestPeriod=5\r\nAlertMethod=0\r\n");
    Start();
    SessionChange(*form, WTS_SESSION_LOCK);
    Tick(90);
    EXPECT_TRUE(form->WorkTimer.Enabled());
    EXPECT_TRUE(monitor.empty()) << "the monitor went off in an empty room";
    SessionChange(*form, WTS_REMOTE_CONNECT);
    Tick();
    EXPECT_TRUE(form->RestTimer.Enabled());
    EXPECT_EQ(monitor.size(), 1u);
}

TEST_F(MainFormTest, NoInputAsLongAsTheRestCountsAsTheRest) {
    WriteSettings("WorkPeriod=3\r\nRestPeriod=1\r\nAlertMethod=9\r\n");
    Start();
    for (int i = 1; i <= 200; ++i) {
        idleMs = i * 1000ULL;
        Tick();
    }
    EXPECT_FALSE(form->RestTimer.Enabled());
    idleMs = 0;
    form->KeyboardHookKeyAction();
    EXPECT_EQ(form->TrayIcon.LastBalloon().text, L"Your time away counted as a rest.");
    EXPECT_EQ(form->Cycle.WorkLeft(), 180);
}

TEST_F(MainFormTest, APresentationHoldsTheRestAndTheHintSaysWhy) {
    WriteSettings("WorkPeriod=3\r\nRestPeriod=1\r\nAlertMethod=9\r\n");
    Start();
    Tick(58);
    EXPECT_EQ(shellAsked, 0) << "the shell is asked only near the rest";
    shellState = QUNS_PRESENTATION_MODE;
    Tick(200);
    EXPECT_GT(shellAsked, 0);
    EXPECT_FALSE(form->TrayIcon.LastBalloon().shown) << "a warning over the slides";
    EXPECT_FALSE(form->RestTimer.Enabled());
    form->TrayIconMouseMove();
    EXPECT_EQ(form->TrayIcon.Hint(),
              L"Tarvel - The rest waits for the presentation or full-screen program.");
    shellState = QUNS_ACCEPTS_NOTIFICATIONS;
    Tick();
    EXPECT_TRUE(form->RestTimer.Enabled());
    EXPECT_EQ(form->TrayIcon.Hint(), L"Tarvel - Have a rest!");
}

// A program on the camera or the microphone holds the rest as a presentation does,
// with presentations not held; the registry is read only near the rest.
TEST_F(MainFormTest, ACallHoldsTheRestAndTheHintSaysWhy) {
    WriteSettings("WorkPeriod=3\r\nRestPeriod=1\r\nAlertMethod=9\r\nHoldForPresentations=0\r\n");
    Start();
    inCall = true;
    Tick(58);
    EXPECT_EQ(callAsked, 0) << "read only near the rest";
    Tick(200);
    EXPECT_GT(callAsked, 0);
    EXPECT_EQ(shellAsked, 0) << "presentations are not held";
    EXPECT_FALSE(form->TrayIcon.LastBalloon().shown) << "a warning in the call";
    EXPECT_FALSE(form->RestTimer.Enabled());
    form->TrayIconMouseMove();
    EXPECT_EQ(form->TrayIcon.Hint(), L"Tarvel - The rest waits for the call to end.");
    inCall = false;
    Tick();
    EXPECT_TRUE(form->RestTimer.Enabled());
    EXPECT_EQ(form->TrayIcon.Hint(), L"Tarvel - Have a rest!");
    const int asked = callAsked;
    Tick(30);
    EXPECT_EQ(callAsked, asked) << "not read during the rest";
}

// Both hold it: the hint names the presentation until it ends, then the call.
TEST_F(MainFormTest, APresentationInACallIsNamedFirst) {
    WriteSettings("WorkPeriod=0\r\nRestPeriod=1\r\nAlertMethod=9\r\n");
    Start();
    inCall = true;
    shellState = QUNS_PRESENTATION_MODE;
    Tick();
    ASSERT_FALSE(form->RestTimer.Enabled());
    form->TrayIconMouseMove();
    EXPECT_EQ(form->TrayIcon.Hint(),
              L"Tarvel - The rest waits for the presentation or full-screen program.");
    shellState = QUNS_ACCEPTS_NOTIFICATIONS;
    Tick();
    form->TrayIconMouseMove();
    EXPECT_EQ(form->TrayIcon.Hint(), L"Tarvel - The rest waits for the call to end.");
}

TEST_F(MainFormTest, WithCallsOffTheRegistryIsNotReadAndTheRestComesOnTime) {
    WriteSettings("WorkPeriod=3\r\nRestPeriod=1\r\nAlertMethod=9\r\nHoldForMeetings=0\r\n");
    Start();
    inCall = true;
    Tick(58);
    EXPECT_EQ(form->Cycle.WorkLeft(), 122);
    Tick(123);
    EXPECT_TRUE(form->RestTimer.Enabled());
    EXPECT_GT(shellAsked, 0) << "the shell was asked meanwhile";
    EXPECT_EQ(callAsked, 0);
}

// With both new settings off, sleep, lock, idle input and a presentation leave the
// cycle as it always was.
TEST_F(MainFormTest, BothSettingsOffKeepTheCycleAsItWas) {
    WriteSettings(
        "WorkPeriod=3\r\nRestPeriod=1\r\nAlertMethod=0\r\n"
        "AwayCountsAsRest=0\r\nHoldForPresentations=0\r\n");
    Start();
    SessionChange(*form, WTS_SESSION_LOCK);
    shellState = QUNS_PRESENTATION_MODE;
    Tick(10);
    sleptMs += 3600 * 1000;
    for (int i = 1; i <= 50; ++i) {
        idleMs = i * 1000ULL;
        Tick();
    }
    EXPECT_EQ(form->Cycle.WorkLeft(), 120);
    EXPECT_EQ(form->TrayIcon.LastBalloon().text, L"00:02:00  left");
    Tick(121);
    EXPECT_TRUE(form->RestTimer.Enabled());
    EXPECT_EQ(monitor.size(), 1u);
    EXPECT_EQ(shellAsked, 0);
}

// The real system behind the seam, as Wine answers: a machine that never sleeps, a
// shell that always accepts notifications, and input from the X server.
class SystemPresence : public ::testing::Test {
protected:
    void SetUp() override { SetEnvironmentVariableW(L"TARVEL_NOTIFICATION_STATE_FILE", nullptr); }
    const PresenceSource source = PresenceSource::System();
};

TEST_F(SystemPresence, TheShellIsAskedAndAcceptsNotifications) {
    ASSERT_TRUE(source.notificationState);
    EXPECT_EQ(source.notificationState(), QUNS_ACCEPTS_NOTIFICATIONS) << "not the shell's answer";
}

TEST_F(SystemPresence, AStandInFileSpeaksForTheShellInATestBuild) {
    test::TempDir dir;
    test::WriteFileBytes(dir / L"state.txt", "4");
    SetEnvironmentVariableW(L"TARVEL_NOTIFICATION_STATE_FILE", (dir / L"state.txt").c_str());
    const PresenceSource standIn = PresenceSource::System();
    SetEnvironmentVariableW(L"TARVEL_NOTIFICATION_STATE_FILE", nullptr);
    EXPECT_EQ(standIn.notificationState(), QUNS_PRESENTATION_MODE);
    test::WriteFileBytes(dir / L"state.txt", "5");
    EXPECT_EQ(standIn.notificationState(), QUNS_ACCEPTS_NOTIFICATIONS) << "read on every query";
}

TEST_F(SystemPresence, AnAwakeMachineSleepsNoTimeOverSeconds) {
    ASSERT_TRUE(source.sleptMs);
    const ULONGLONG first = source.sleptMs(), start = GetTickCount64();
    // Seconds of waking time: the two clocks behind the answer go on together.
    while (GetTickCount64() - start < 3000) Sleep(100);
    const ULONGLONG last = source.sleptMs();
    EXPECT_LT(first, 1000u);
    EXPECT_LT(last, 1000u);
    // The call itself, in the unit the answer takes (100 ns): an awake machine's
    // unbiased time keeps up with the tick count. Else a unit too large would be
    // cut to "no sleep" above.
    ULONGLONG unbiased = 0;
    ASSERT_TRUE(QueryUnbiasedInterruptTime(&unbiased));
    EXPECT_LT(std::llabs(static_cast<long long>(unbiased / 10000) -
                         static_cast<long long>(GetTickCount64())),
              1000);
    EXPECT_LT(std::llabs(static_cast<long long>(last) - static_cast<long long>(first)), 100)
        << first << " " << last;
}

TEST_F(SystemPresence, IdleTimeGrowsWithoutInputAndFallsAfterAMove) {
    ASSERT_TRUE(source.idleMs);
    ASSERT_TRUE(test::Xdo("mousemove 301 301"));
    ASSERT_TRUE(test::WaitUntil([&] { return source.idleMs() < 1000; }, 5000)) << source.idleMs();
    ULONGLONG idle = 0;
    ASSERT_TRUE(test::WaitUntil([&] { return (idle = source.idleMs()) >= 2000; }, 5000)) << idle;
    ASSERT_TRUE(test::Xdo("mousemove 305 305"));
    EXPECT_TRUE(test::WaitUntil([&] { return source.idleMs() < 1000; }, 5000)) << source.idleMs();
}

}  // namespace
