// The working hours and the pause through the main form: what counts and what does
// not, the still icons, the hints, the menu, the balloon at a pause's end and the
// pause kept across a restart. The wall clock is the fixture's, moved with the ticks.
#include <set>

#include "foundation/Paths.h"
#include "foundation/ProgramState.h"
#include "reminder/TrayTexts.h"
#include "tests/reminder/MainFormFixture.h"

namespace {

// Three minutes of work, a minute's rest, no alert window; Monday 4 January 2027, 10:00.
const char kShort[] = "WorkPeriod=3\r\nRestPeriod=1\r\nAlertMethod=9\r\nMicroBreaks=0\r\n";
// Five minutes with a short break every minute (the first before the warnings).
const char kShortWithBreaks[] =
    "WorkPeriod=5\r\nRestPeriod=1\r\nAlertMethod=9\r\nMicroBreaks=1\r\nMicroInterval=1\r\n";

class QuietTimesTest : public MainFormTest {
protected:
    void StartWith(const std::string& settings) {
        WriteSettings(settings);
        Start();
    }
    std::wstring Hint() {
        form->TrayIconMouseMove();
        return form->TrayIcon.Hint();
    }
    std::wstring Until(const std::wstring& text, const LocalTime& when) const {
        return L"Tarvel - " + UntilText(text, when);
    }
    const MessageTable& Msg() const { return texts.Msg(); }
    // The items the menu shows now, by name.
    std::set<std::wstring> Offered() {
        form->UpdatePostponeItem();
        std::set<std::wstring> shown;
        for (MenuItem* item : form->PopupMenu.Items())
            if (item->Visible() && !item->IsSeparator()) shown.insert(item->Name());
        return shown;
    }
    ProgramState::KeptPause Kept() const { return ProgramState::Current().Pause(); }
    bool Counting() const { return form->QuietState() == TMainForm::Quiet::None; }
};

// Hours that hold now and hours that do not, on the same clock: inside, the warnings
// and the rest come as always; outside, a whole work period passes with nothing.
TEST_F(QuietTimesTest, OutsideTheHoursNothingCountsAndTheirStartBeginsAFreshPeriod) {
    const struct {
        const char* hours;
        bool inside;
    } cases[] = {
        {"WorkHours=1\r\nWorkStart=09:00\r\nWorkEnd=17:00\r\n", true},
        {"WorkHours=0\r\nWorkStart=11:00\r\nWorkEnd=17:00\r\n", true},
        // Monday to Friday, but not from 10:00: the start is an hour on.
        {"WorkHours=1\r\nWorkStart=11:00\r\nWorkEnd=17:00\r\n", false},
        // Weekends only: the next start is Saturday's.
        {"WorkHours=1\r\nWorkDays=96\r\nWorkStart=08:00\r\nWorkEnd=18:00\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hours);
        StartAfresh(std::string(kShort) + c.hours);
        EXPECT_EQ(Counting(), c.inside);
        if (c.inside) {
            Tick(60);
            EXPECT_EQ(form->TrayIcon.LastBalloon().text, L"00:02:00  left");
            RunWorkOut();
            EXPECT_TRUE(form->RestTimer.Enabled());
            continue;
        }
        EXPECT_FALSE(form->TrayIcon.CycleIcons());
        EXPECT_EQ(form->TrayIcon.IconIndex(), 7);  // the frame it rests on
        const LocalTime start = form->Settings().WorkDays == 96 ? LocalTime{2027, 1, 9, 8, 0}
                                                                : LocalTime{2027, 1, 4, 11, 0};
        EXPECT_EQ(Hint(), Until(Msg().OutsideHours, start));
        Tick(59 * 60);
        EXPECT_FALSE(form->TrayIcon.LastBalloon().shown);
        EXPECT_FALSE(form->RestTimer.Enabled());
        EXPECT_EQ(form->Cycle.WorkLeft(), 180);
        if (start.day != 4) continue;
        // 10:59 to 11:00: the hours begin with a fresh period, and it counts.
        Tick(60);
        EXPECT_TRUE(Counting());
        EXPECT_TRUE(form->TrayIcon.CycleIcons());
        EXPECT_EQ(Hint(), L"Tarvel - 00:03:00  left");
        Tick(60);
        EXPECT_EQ(form->TrayIcon.LastBalloon().text, L"00:02:00  left");
    }
}

// The hours end in a rest: it runs to its end, and the next work period is held.
TEST_F(QuietTimesTest, ARestRunningWhenTheHoursEndRunsToItsEnd) {
    StartWith(std::string(kShort) + "WorkHours=1\r\nWorkStart=08:00\r\nWorkEnd=10:04\r\n");
    RunWorkOut();  // 10:03
    ASSERT_TRUE(form->RestTimer.Enabled());
    Tick(59);  // 10:03:59: the hours end on the next tick, inside the rest
    EXPECT_TRUE(form->RestTimer.Enabled());
    Tick(2);
    EXPECT_FALSE(form->RestTimer.Enabled());  // the rest's minute is over
    form->ActionEnableHook.Execute();         // the user comes back
    EXPECT_TRUE(form->WorkTimer.Enabled());
    Tick();
    EXPECT_FALSE(Counting());
    EXPECT_EQ(Hint(), Until(Msg().OutsideHours, {2027, 1, 5, 8, 0}));
    Tick(10 * 60);
    EXPECT_EQ(form->Cycle.WorkLeft(), 180);
}

// The clock is read on a tick only while the hours or a timed pause need it.
TEST_F(QuietTimesTest, TheClockIsReadOnlyWhenTheHoursOrATimedPauseNeedIt) {
    const struct {
        const char* hours;
        MenuItem TMainForm::*pause;
        bool read;
    } cases[] = {
        {"WorkHours=1\r\nWorkStart=08:00\r\n", nullptr, true},
        {"WorkHours=0\r\n", nullptr, false},
        {"WorkHours=0\r\n", &TMainForm::PopupPauseTwoHours, true},
        {"WorkHours=0\r\n", &TMainForm::PopupPauseUntilResumed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        StartAfresh(std::string(kShort) + c.hours);
        if (c.pause) (form.get()->*c.pause).Click();
        clockAsked = 0;
        Tick(60);
        if (c.read)
            EXPECT_GE(clockAsked, 60);
        else
            EXPECT_EQ(clockAsked, 0);
    }
}

// A wall clock that jumps (a time-zone change) is taken at the next tick.
TEST_F(QuietTimesTest, AZoneChangeIsTakenAtTheNextTick) {
    StartWith(std::string(kShort) + "WorkHours=1\r\nWorkStart=08:00\r\nWorkEnd=11:00\r\n");
    Tick(30);
    EXPECT_TRUE(Counting());
    zoneMinutes = 120;  // 12:00 where the user now is
    Tick();
    EXPECT_FALSE(Counting());
    zoneMinutes = 0;
    Tick();
    EXPECT_TRUE(Counting());
    EXPECT_EQ(form->Cycle.WorkLeft(), 180);  // the hours began afresh
}

// Thirty minutes from the menu: written at once, nothing counts, the still paused
// picture and its hint, "Resume" in place of "Pause"; at its end a fresh period and
// one balloon.
TEST_F(QuietTimesTest, APauseHoldsEverythingUntilItsEndAndThenBeginsAFreshPeriod) {
    StartWith(kShortWithBreaks);
    Tick(60);
    ASSERT_EQ(form->Cycle.WorkLeft(), 240);     // it counts before the pause
    ASSERT_TRUE(form->ShortBreakVeil.Shown());  // and the short breaks come
    const int frames = form->TrayIcon.IconCount();
    EXPECT_EQ(Offered(), (std::set<std::wstring>{L"PopupSkipShortBreak", L"PopupPause",
                                                 L"PopupStatistics", L"PopupHelp", L"PopupAbout",
                                                 L"PopupReset", L"PopupUpdate", L"PopupExit"}));
    form->PopupPauseHalfHour.Click();
    EXPECT_FALSE(Counting());
    EXPECT_FALSE(form->ShortBreakVeil.Shown());  // the veil that showed goes
    EXPECT_EQ(Kept().kind, ProgramState::KeptPause::Kind::Until);
    EXPECT_EQ(Kept().untilUtc, utcAtStart + 31 * Pause::TicksPerMinute);
    EXPECT_FALSE(form->TrayIcon.CycleIcons());
    EXPECT_EQ(form->TrayIcon.IconCount(), 1);  // the paused picture alone
    EXPECT_EQ(Hint(), Until(Msg().PausedUntil, {2027, 1, 4, 10, 31}));
    EXPECT_EQ(Offered(),
              (std::set<std::wstring>{L"PopupResume", L"PopupStatistics", L"PopupHelp",
                                      L"PopupAbout", L"PopupReset", L"PopupUpdate", L"PopupExit"}));
    Tick(30 * 60 - 1);
    EXPECT_EQ(form->Cycle.WorkLeft(), 240);
    EXPECT_FALSE(form->ShortBreakVeil.Shown());
    EXPECT_FALSE(form->TrayIcon.LastBalloon().shown);
    Tick();
    EXPECT_TRUE(Counting());
    EXPECT_EQ(form->TrayIcon.LastBalloon().text, Msg().PauseOver);
    EXPECT_TRUE(form->TrayIcon.CycleIcons());
    EXPECT_EQ(form->TrayIcon.IconCount(), frames);
    EXPECT_EQ(form->Cycle.WorkLeft(), 300);
    EXPECT_EQ(Offered().count(L"PopupPause"), 1u);
    Tick(60);  // counting again, with the short breaks back
    EXPECT_EQ(form->Cycle.WorkLeft(), 240);
    EXPECT_TRUE(form->ShortBreakVeil.Shown());
}

// In the warning minutes the menu offers the postponement; a pause takes it away,
// and no warning comes in the pause.
TEST_F(QuietTimesTest, APauseInTheWarningMinutesHidesThePostponementAndTheWarnings) {
    StartWith(kShort);
    Tick(60);
    ASSERT_EQ(form->TrayIcon.LastBalloon().text, L"00:02:00  left");
    ASSERT_EQ(Offered().count(L"PopupPostpone"), 1u);
    form->PopupPauseOneHour.Click();
    EXPECT_FALSE(form->TrayIcon.LastBalloon().shown);
    EXPECT_EQ(Offered().count(L"PopupPostpone"), 0u);
    Tick(61);  // where the second warning would have come
    EXPECT_FALSE(form->TrayIcon.LastBalloon().shown);
    form->PopupResume.Click();
    EXPECT_EQ(form->TrayIcon.LastBalloon().text, Msg().PauseOver);
    EXPECT_EQ(Offered().count(L"PopupPostpone"), 0u);  // a fresh period: not yet
}

// The machine asleep in a pause: the period after it starts fresh and stays so, with
// the pause's balloon alone; the same sleep in that period then counts as the rest.
TEST_F(QuietTimesTest, SleepInAPauseIsNoAbsenceAfterIt) {
    StartWith(kShort);
    form->PopupPauseHalfHour.Click();
    form->TrayIconClick();  // a click tells until when, as the hint does
    EXPECT_EQ(L"Tarvel - " + form->TrayIcon.LastBalloon().text, Hint());
    Tick(10);
    sleptMs += 20 * 60 * 1000;  // the lid closed in the pause
    Tick(30 * 60 - 10);
    ASSERT_TRUE(Counting());
    ASSERT_EQ(form->TrayIcon.LastBalloon().text, Msg().PauseOver);
    Tick(10);
    form->MouseHookMouseMove();
    EXPECT_EQ(form->TrayIcon.LastBalloon().text, Msg().PauseOver);
    EXPECT_EQ(form->Cycle.WorkLeft(), 170);
    sleptMs += 20 * 60 * 1000;  // and in the period after it
    Tick(2);
    form->MouseHookMouseMove();
    EXPECT_EQ(form->TrayIcon.LastBalloon().text, Msg().AwayCounted);
}

// Every length the menu offers ends where it says.
TEST_F(QuietTimesTest, EachLengthEndsWhereTheMenuSays) {
    const struct {
        const char* hours;
        MenuItem TMainForm::*item;
        std::optional<LocalTime> end;
    } cases[] = {
        {"", &TMainForm::PopupPauseOneHour, LocalTime{2027, 1, 4, 11, 0}},
        {"", &TMainForm::PopupPauseTwoHours, LocalTime{2027, 1, 4, 12, 0}},
        {"", &TMainForm::PopupPauseTomorrow, LocalTime{2027, 1, 5, 6, 0}},
        {"WorkHours=1\r\nWorkStart=07:30\r\n", &TMainForm::PopupPauseTomorrow,
         LocalTime{2027, 1, 5, 7, 30}},
        {"", &TMainForm::PopupPauseUntilResumed, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        StartAfresh(std::string(kShort) + c.hours);
        (form.get()->*c.item).Click();
        EXPECT_FALSE(Counting());
        if (!c.end) {
            EXPECT_EQ(Hint(), L"Tarvel - " + Msg().PausedUntilResumed);
            EXPECT_EQ(Kept().kind, ProgramState::KeptPause::Kind::UntilResumed);
            Tick(2 * 60 * 60);
            EXPECT_FALSE(Counting());
            continue;
        }
        EXPECT_EQ(Hint(), Until(Msg().PausedUntil, *c.end));
        EXPECT_EQ(Kept().untilUtc, UtcOf(*c.end));
    }
}

// A pause outlives the program: a new form starts paused, and Resume begins a fresh
// period with the balloon and writes that no pause runs.
TEST_F(QuietTimesTest, APauseSurvivesARestartAndResumeBeginsAFreshPeriod) {
    StartWith(kShort);
    form->PopupPauseOneHour.Click();
    form->Close();
    form.reset();
    now += 5 * 60 * 1000;
    Start();
    EXPECT_FALSE(Counting());
    EXPECT_EQ(Hint(), Until(Msg().PausedUntil, {2027, 1, 4, 11, 0}));
    Tick(60);
    EXPECT_EQ(form->Cycle.WorkLeft(), 180);
    form->PopupResume.Click();
    EXPECT_TRUE(Counting());
    EXPECT_EQ(form->TrayIcon.LastBalloon().text, Msg().PauseOver);
    EXPECT_EQ(Kept().kind, ProgramState::KeptPause::Kind::None);
    Tick(60);
    EXPECT_EQ(form->Cycle.WorkLeft(), 120);
    // The settings the form saved on Exit left the pause's section alone, and a
    // restart now counts from the start.
    form->Close();
    form.reset();
    Start();
    EXPECT_TRUE(Counting());
}

// A settings file that cannot be written: the user is told, and the pause runs all
// the same, until Resume.
TEST_F(QuietTimesTest, APauseThatCannotBeWrittenIsReportedAndRunsAllTheSame) {
    StartWith(kShort);
    // Root ignores read-only bits: a folder in the file's place makes writes fail.
    const std::wstring file = GetSettingsFileName();
    ASSERT_TRUE(DeleteFileW(file.c_str()));
    ASSERT_TRUE(CreateDirectoryW(file.c_str(), nullptr));
    EXPECT_TRUE(boxes.Boxes().empty());
    form->PopupPauseTwoHours.Click();
    ASSERT_TRUE(test::WaitUntil([&] { return !boxes.Boxes().empty(); }, 5000));
    EXPECT_EQ(boxes.Boxes()[0].icon, test::BoxIcon::Error);
    EXPECT_NE(boxes.Boxes()[0].text.find(file), std::wstring::npos)
        << test::Narrow(boxes.Boxes()[0].text);
    EXPECT_FALSE(Counting());
    EXPECT_EQ(Hint(), Until(Msg().PausedUntil, {2027, 1, 4, 12, 0}));
    Tick(60);
    EXPECT_EQ(form->Cycle.WorkLeft(), 180);
    form->PopupResume.Click();
    EXPECT_TRUE(Counting());
    RemoveDirectoryW(file.c_str());
}

// The options dialog closing in a pause keeps the short breaks off and the pause on.
TEST_F(QuietTimesTest, OptionsClosedInAPauseKeepItHeld) {
    StartWith(kShortWithBreaks);
    ASSERT_TRUE(form->Micro.On());
    form->PopupPauseUntilResumed.Click();
    EXPECT_FALSE(form->Micro.On());
    form->OptionDialogClosed(texts.Language());
    EXPECT_FALSE(Counting());
    EXPECT_FALSE(form->Micro.On());
    EXPECT_EQ(Offered().count(L"PopupSkipShortBreak"), 0u);
    form->PopupResume.Click();
    EXPECT_TRUE(form->Micro.On());
}

// With every new setting off the cycle is the one it always was, at any hour: the
// same settings with the hours on at a night hour count nothing, and with calls held
// the call is asked for near the rest.
TEST_F(QuietTimesTest, WithEveryNewSettingOffTheCycleHoldsAtAnyHour) {
    utcAtStart = UtcOf({2027, 1, 3, 2, 0});  // Sunday, 02:00
    const struct {
        const char* settings;
        bool hours, calls;
    } cases[] = {
        {"HoldForMeetings=0\r\nWorkHours=1\r\n", true, false},
        {"HoldForMeetings=1\r\nWorkHours=0\r\n", false, true},
        {"HoldForMeetings=0\r\nWorkHours=0\r\n", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        callAsked = 0;
        StartAfresh(std::string(kShort) + c.settings);
        Tick(60);
        EXPECT_EQ(form->TrayIcon.LastBalloon().shown, !c.hours);
        if (c.hours) {
            Tick(10 * 60);
            EXPECT_FALSE(Counting());
            EXPECT_FALSE(form->RestTimer.Enabled());
            continue;
        }
        RunWorkOut();
        EXPECT_TRUE(form->RestTimer.Enabled());
        EXPECT_EQ(callAsked > 0, c.calls);
    }
}

}  // namespace
