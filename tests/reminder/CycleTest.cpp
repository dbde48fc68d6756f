// The work and rest cycle, driven through the main form's handlers with a clock
// the test steps.
#include "foundation/Dates.h"
#include "tests/reminder/MainFormFixture.h"

#include "foundation/IniFile.h"
#include "foundation/Messages.h"

namespace {

std::wstring Balloon(const TMainForm& form) {
    const auto& b = form.TrayIcon.LastBalloon();
    return b.title + L"|" + b.text;
}

TEST_F(MainFormTest, StartsInTheWorkState) {
    WriteSettings("WorkPeriod=2\r\nRestPeriod=3\r\n");
    Start();
    EXPECT_TRUE(form->WorkTimer.Enabled());
    EXPECT_FALSE(form->RestTimer.Enabled());
    EXPECT_EQ(form->Cycle.WorkLeft(), 120);
    EXPECT_EQ(form->Cycle.RestLeft(), 180);
    EXPECT_FALSE(form->Cycle.RestFinished());
    EXPECT_FALSE(form->Cycle.InterruptAllowed());
    EXPECT_TRUE(form->TrayIcon.IconVisible());
    EXPECT_TRUE(form->TrayIcon.CycleIcons());
    EXPECT_TRUE(form->TrayIcon.Enabled());
    EXPECT_EQ(form->TrayIcon.Hint(), L"");
    EXPECT_TRUE(form->HotKeyRegistered());
    EXPECT_TRUE(form->MouseHook.Active());
    EXPECT_TRUE(form->KeyboardHook.Active());
    EXPECT_TRUE(form->MediaPlayer.Notify());
}

TEST_F(MainFormTest, OneMinuteGivesNoWarningTwoMinutesOnlyTheLastOne) {
    WriteSettings("WorkPeriod=1\r\nAlertMethod=9\r\n");
    Start();
    Tick(60);
    EXPECT_FALSE(form->TrayIcon.LastBalloon().shown);
    EXPECT_EQ(form->TrayIcon.LastBalloon().text, L"");

    form.reset();
    WriteSettings("WorkPeriod=2\r\nAlertMethod=9\r\n");
    Start();
    Tick(59);
    EXPECT_EQ(form->TrayIcon.LastBalloon().text, L"");
    Tick(1);
    EXPECT_EQ(form->Cycle.WorkLeft(), 60);
    EXPECT_EQ(Balloon(*form), L"Tarvel|00:01:00  left");
    EXPECT_EQ(form->TrayIcon.LastBalloon().icon, TrayIcon::BalloonIcon::Info);
    EXPECT_EQ(form->TrayIcon.LastBalloon().timeoutSeconds, 10u);

    form.reset();
    WriteSettings("WorkPeriod=3\r\nAlertMethod=9\r\n");
    Start();
    Tick(60);
    EXPECT_EQ(Balloon(*form), L"Tarvel|00:02:00  left");
}

struct PhaseCase {
    int work, rest;
};

TEST_F(MainFormTest, APhaseEndsOnTheTickThatFindsItsCountAtZero) {
    for (PhaseCase c : {PhaseCase{1, 1}, PhaseCase{2, 1}, PhaseCase{0, 0}, PhaseCase{1, 0}}) {
        form.reset();
        WriteSettings("AlertMethod=9\r\nWorkPeriod=" + std::to_string(c.work) +
                      "\r\nRestPeriod=" + std::to_string(c.rest) + "\r\n");
        Start();
        Tick(c.work * 60);
        ASSERT_TRUE(form->WorkTimer.Enabled()) << c.work;
        EXPECT_EQ(form->Cycle.WorkLeft(), 0);
        Tick();
        ASSERT_FALSE(form->WorkTimer.Enabled()) << c.work;
        EXPECT_TRUE(form->RestTimer.Enabled());
        EXPECT_FALSE(form->TrayIcon.CycleIcons());
        EXPECT_FALSE(form->TrayIcon.Enabled());
        EXPECT_EQ(form->TrayIcon.Hint(), L"Tarvel - Have a rest!");
        EXPECT_TRUE(form->Cycle.InterruptAllowed());
        Tick(c.rest * 60);
        EXPECT_FALSE(form->Cycle.RestFinished()) << c.rest;
        EXPECT_EQ(form->Cycle.RestLeft(), 0);
        Tick();
        EXPECT_TRUE(form->Cycle.RestFinished()) << c.rest;
        EXPECT_FALSE(form->RestTimer.Enabled());
        EXPECT_FALSE(form->WorkTimer.Enabled());
    }
}

TEST_F(MainFormTest, RestStartHidesTheBalloonAndKeepsTheFrame) {
    WriteSettings("AlertMethod=9\r\nWorkPeriod=2\r\n");
    Start();
    Tick(60);
    ASSERT_TRUE(form->TrayIcon.LastBalloon().shown);
    form->TrayIcon.CycleTick();
    form->TrayIcon.CycleTick();
    const int frame = form->TrayIcon.IconIndex();
    Tick(61);
    EXPECT_FALSE(form->TrayIcon.LastBalloon().shown);
    EXPECT_EQ(form->TrayIcon.IconIndex(), frame);
}

struct MonitorCase {
    int method;
    bool monitorOff;
};

TEST_F(MainFormTest, MonitorGoesOffAtTheStartAndEveryTenSecondsForItsMethods) {
    const MonitorCase cases[] = {{0, true}, {1, false}, {2, true}, {3, false}, {7, false}};
    for (const auto& c : cases) {
        form.reset();
        monitor.clear();
        WriteSettings("WorkPeriod=0\r\nRestPeriod=10\r\nAlertMethod=" + std::to_string(c.method) +
                      "\r\nSSMethod=1\r\n");
        Start();
        Tick();  // the rest starts
        if (!c.monitorOff) {
            Tick(601);
            EXPECT_TRUE(monitor.empty()) << c.method;
            continue;
        }
        ASSERT_EQ(monitor.size(), 1u) << c.method;
        std::vector<int> offAt;
        for (int i = 0; i < 600; ++i) {
            size_t before = monitor.size();
            Tick();
            if (monitor.size() > before) offAt.push_back(form->Cycle.RestLeft());
        }
        std::vector<int> expected;
        for (int left = 590; left >= 0; left -= 10) expected.push_back(left);
        EXPECT_EQ(offAt, expected) << c.method;
        for (LPARAM p : monitor) EXPECT_EQ(p, 2);
        Tick();
        EXPECT_TRUE(form->Cycle.RestFinished());
    }
}

TEST_F(MainFormTest, CountsStopAtADay) {
    WriteSettings("WorkPeriod=1440\r\nRestPeriod=99999999\r\n");
    Start();
    EXPECT_EQ(form->Cycle.WorkLeft(), 86399);
    EXPECT_EQ(form->Cycle.RestLeft(), 86399);
    form->TrayIconMouseMove();
    EXPECT_EQ(form->TrayIcon.Hint(), L"Tarvel - 23:59:59  left");
    form.reset();
    WriteSettings("WorkPeriod=1439\r\nRestPeriod=-2147483648\r\n");
    Start();
    EXPECT_EQ(form->Cycle.WorkLeft(), 86340);
    EXPECT_LT(form->Cycle.RestLeft(), 0);
}

TEST_F(MainFormTest, NegativePeriodEndsAtTheFirstTickAndShowsZero) {
    WriteSettings("WorkPeriod=-3\r\nRestPeriod=-1\r\nAlertMethod=9\r\n");
    Start();
    form->TrayIconMouseMove();
    EXPECT_EQ(form->TrayIcon.Hint(), L"Tarvel - 00:00:00  left");
    Tick();
    EXPECT_TRUE(form->RestTimer.Enabled());
    Tick();
    EXPECT_TRUE(form->Cycle.RestFinished());
}

TEST_F(MainFormTest, ActivityDuringTheRestIsIgnoredAfterItStartsWork) {
    WriteSettings("WorkPeriod=0\r\nRestPeriod=1\r\nAlertMethod=9\r\n");
    Start();
    Tick(2);
    form->MouseHookMouseMove();
    form->KeyboardHookKeyAction();
    form->MouseHookMouseClick();
    EXPECT_TRUE(form->RestTimer.Enabled());
    EXPECT_FALSE(form->WorkTimer.Enabled());
    Tick(60);
    ASSERT_TRUE(form->Cycle.RestFinished());
    // The next work period takes the settings of the moment.
    WriteSettings("WorkPeriod=7\r\nRestPeriod=1\r\nAlertMethod=9\r\n");
    form->MouseHookMouseMove();
    EXPECT_FALSE(form->Cycle.RestFinished());
    EXPECT_TRUE(form->WorkTimer.Enabled());
    EXPECT_EQ(form->Cycle.WorkLeft(), 420);
    EXPECT_TRUE(form->TrayIcon.CycleIcons());
    EXPECT_EQ(form->TrayIcon.IconIndex(), 0);
    EXPECT_TRUE(form->TrayIcon.Enabled());
    form->KeyboardHookKeyAction();  // work goes on untouched
    Tick();
    EXPECT_EQ(form->Cycle.WorkLeft(), 419);
}

TEST_F(MainFormTest, F4DuringWorkOrWhenNotAllowedDoesNothing) {
    WriteSettings("WorkPeriod=1\r\nRestPeriod=1\r\nAlertMethod=9\r\nCanInterrupt=0\r\n");
    Start();
    Tick(5);
    form->WMHotKey();
    EXPECT_EQ(form->Cycle.WorkLeft(), 55);
    Tick(56);
    ASSERT_TRUE(form->RestTimer.Enabled());
    EXPECT_FALSE(form->Cycle.InterruptAllowed());
    form->WMHotKey();
    EXPECT_TRUE(form->RestTimer.Enabled());
    EXPECT_TRUE(monitor.empty());
}

TEST_F(MainFormTest, F4EndsTheRestAtOnce) {
    test::WriteFileBytes(dir / L"Music\\tone.wav", test::WavTone(5));
    WriteSettings(
        "WorkPeriod=0\r\nRestPeriod=5\r\nAlertMethod=2\r\nPlayMethod=0\r\n"
        "MusicFile=tone.wav\r\n");
    Start();
    Tick();
    ASSERT_TRUE(form->RestTimer.Enabled());
    ASSERT_TRUE(form->Cycle.InterruptAllowed());
    ASSERT_TRUE(form->MediaPlayer.IsOpen());
    Tick(3);
    WriteSettings("WorkPeriod=4\r\nRestPeriod=5\r\n");
    form->WMHotKey();
    EXPECT_FALSE(form->RestTimer.Enabled());
    EXPECT_TRUE(form->WorkTimer.Enabled());
    EXPECT_FALSE(form->Cycle.InterruptAllowed());
    EXPECT_FALSE(form->MediaPlayer.IsOpen());
    EXPECT_TRUE(form->TrayIcon.CycleIcons());
    EXPECT_TRUE(form->TrayIcon.Enabled());
    EXPECT_EQ(form->Cycle.WorkLeft(), 240);
    ASSERT_FALSE(monitor.empty());
    EXPECT_EQ(monitor.back(), -1);
    // Used once: a second F4 changes nothing.
    Tick();
    form->WMHotKey();
    EXPECT_EQ(form->Cycle.WorkLeft(), 239);
}

TEST_F(MainFormTest, F4AfterTheRestLeavesRestFinishedForTheNextActivity) {
    WriteSettings("WorkPeriod=0\r\nRestPeriod=0\r\nAlertMethod=9\r\n");
    Start();
    Tick(2);
    ASSERT_TRUE(form->Cycle.RestFinished());
    WriteSettings("WorkPeriod=3\r\nRestPeriod=0\r\nAlertMethod=9\r\n");
    form->WMHotKey();
    EXPECT_TRUE(form->WorkTimer.Enabled());
    EXPECT_TRUE(form->Cycle.RestFinished());
    Tick(10);
    EXPECT_EQ(form->Cycle.WorkLeft(), 170);
    form->MouseHookMouseMove();
    EXPECT_EQ(form->Cycle.WorkLeft(), 180);
    EXPECT_FALSE(form->Cycle.RestFinished());
    EXPECT_TRUE(form->WorkTimer.Enabled());
}

TEST_F(MainFormTest, RealHotKeyMessageReachesTheHandler) {
    WriteSettings("WorkPeriod=0\r\nRestPeriod=5\r\nAlertMethod=9\r\n");
    Start();
    Tick();
    ASSERT_TRUE(form->Cycle.InterruptAllowed());
    SendMessageW(form->Handle(), WM_HOTKEY, 0, MAKELPARAM(0, VK_F4));
    EXPECT_TRUE(form->WorkTimer.Enabled());
}

TEST_F(MainFormTest, OptionsDialogDuringWorkSetsTheComingRestWithoutTheLimit) {
    WriteSettings("WorkPeriod=2\r\nRestPeriod=1\r\nAlertMethod=9\r\n");
    Start();
    Tick(10);
    int opened = 0;
    form->ShowOptionDialog = [&] {
        ++opened;
        EXPECT_TRUE(form->OptionFormShowing);
        // A second request while it is open does not open another one.
        form->ActionOption.Execute();
        WriteSettings("WorkPeriod=9\r\nRestPeriod=2000\r\nAlertMethod=9\r\n");
    };
    form->ActionOption.Execute();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(form->OptionFormShowing);
    EXPECT_EQ(form->Cycle.WorkLeft(), 110);
    EXPECT_EQ(form->Cycle.RestLeft(), 120000);
    EXPECT_EQ(form->Settings().WorkPeriod, 9);

    // Closed while no work period runs: taken over with the next one only.
    Tick(112);
    ASSERT_TRUE(form->RestTimer.Enabled());
    form->ShowOptionDialog = [&] { WriteSettings("RestPeriod=3\r\nAlertMethod=9\r\n"); };
    form->ActionOption.Execute();
    EXPECT_EQ(form->Cycle.RestLeft(), 119999);
    EXPECT_EQ(form->Settings().RestPeriod, 2000);
}

TEST_F(MainFormTest, LanguageChosenInTheOptionsChangesTheMenuAtOnce) {
    test::WriteFileBytes(dir / L"Language\\Deutsch - 1031.ini",
                         "[MainForm]\r\nActionExit.Caption=Beenden\r\n"
                         "[Message]\r\nMsgTimeLeft=\xfc"
                         "brig\r\n");
    WriteSettings("WorkPeriod=2\r\n");
    Start();
    EXPECT_EQ(form->PopupExit.Caption(), L"Exit");
    form->ShowOptionDialog = [&] { WriteSettings("WorkPeriod=2\r\nLanguage=Deutsch - 1031\r\n"); };
    form->ActionOption.Execute();
    EXPECT_EQ(form->PopupExit.Caption(), L"Beenden");
    EXPECT_EQ(form->ActionExit.Caption(), L"Beenden");
    EXPECT_EQ(texts.Msg().TimeLeft, L"\u00fcbrig");
}

struct DaysCase {
    double daysAgo;
    const char* autoUpdate;
    bool enabled;
};

TEST_F(MainFormTest, AutomaticCheckAfterFifteenDaysWhenTheUserWantsIt) {
    const DaysCase cases[] = {
        // The text keeps whole seconds: a few seconds' margin either way.
        {15.0 + 5.0 / 86400, "1", true},
        {14.0 + 23.0 / 24, "1", false},
        {-16.0, "1", true},
        {400.0, "1", true},
        {16.0, "0", false},
        {0.5, "1", false},
    };
    for (const auto& c : cases) {
        form.reset();
        WriteSettings(std::string("AutoUpdate=") + c.autoUpdate + "\r\n[Update]\r\nLastUpdate=" +
                      test::Narrow(DateTimeToText(NowAsDateTime() - c.daysAgo)) + "\r\n");
        Start();
        EXPECT_EQ(form->TimerCheck.Enabled(), c.enabled) << c.daysAgo << " " << c.autoUpdate;
    }
    form.reset();
    WriteSettings("WorkPeriod=5\r\n");  // never checked
    Start();
    EXPECT_TRUE(form->TimerCheck.Enabled());
}

}  // namespace
