// The record of rests through the main form: what each part of the cycle leaves in
// it, the day's rests in the hint, the setting that turns it off, and a record
// another program holds that loses nothing.
#include "tests/reminder/MainFormFixture.h"

#include <shellapi.h>
#include <wtsapi32.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/Paths.h"
#include "foundation/RestRecord.h"

namespace {

// Three minutes of work, a minute's rest, no alert window, F4 allowed, no short breaks.
const char kShort[] =
    "WorkPeriod=3\r\nRestPeriod=1\r\nAlertMethod=9\r\nCanInterrupt=1\r\nMicroBreaks=0\r\n";

class RecordTest : public MainFormTest {
protected:
    void StartWith(const std::string& settings) {
        WriteSettings(settings);
        Start();
    }
    // The record's events without their times: "rest-start,60," a line.
    std::vector<std::string> Events() const {
        std::vector<std::string> events;
        std::istringstream in(Record());
        std::string line;
        std::getline(in, line);  // the header
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            events.push_back(line.substr(line.find(',') + 1));
        }
        return events;
    }
    std::wstring Hint() {
        form->TrayIconMouseMove();
        return form->TrayIcon.Hint();
    }
    std::wstring RecordFile() const { return GetRecordFileName(); }
};

using Lines = std::vector<std::string>;

// Two work periods: one rested in full, one postponed and ended early with F4.
TEST_F(RecordTest, TheCycleLeavesEachOfItsEventsInOrder) {
    StartWith(kShort);
    RunWorkOut();
    Tick(61);
    ASSERT_FALSE(form->RestTimer.Enabled()) << "the rest is over";
    form->MouseHookMouseMove();
    Tick(70);
    form->ActionPostpone.Execute();
    RunWorkOut();
    Tick(20);
    form->WMHotKey();
    EXPECT_EQ(Events(), (Lines{"work-start,180,", "warning,120,", "warning,60,", "rest-start,60,",
                               "rest-complete,60,", "work-start,180,", "warning,120,",
                               "postpone,300,", "warning,120,", "warning,60,", "rest-start,60,",
                               "rest-early,40,", "work-start,180,"}));
    // Each line at the wall time it happened, in the user's zone.
    EXPECT_EQ(Record().substr(0, RestRecord::Header.size() + 26),
              std::string(RestRecord::Header) + "2027-01-04T10:00:00+00:00,");
    EXPECT_EQ(Hint(), L"Tarvel - 00:03:00  left - Rests today: 1 of 2");
}

// Turned off, the same cycle leaves no record and no count in the hint; turned on
// again from the options, it writes from the next event on.
TEST_F(RecordTest, KeepRecordOffWritesNothing) {
    StartWith(std::string(kShort) + "KeepRecord=0\r\n");
    RunWorkOut();
    Tick(61);
    form->MouseHookMouseMove();
    EXPECT_FALSE(test::PathExists(RecordFile()));
    EXPECT_EQ(Hint(), L"Tarvel - 00:03:00  left");
    WriteSettings(std::string(kShort) + "KeepRecord=1\r\n");
    form->OptionDialogClosed(texts.Language());
    RunWorkOut();
    EXPECT_EQ(Events(), (Lines{"warning,120,", "warning,60,", "rest-start,60,"}));
}

// Time away that counts as the rest: its length and its cause, before the next period.
TEST_F(RecordTest, TimeAwayIsWrittenWithItsLengthAndCause) {
    StartWith(kShort);
    Tick(10);
    for (int i = 1; i <= 75; ++i) {
        idleMs = i * 1000ull;
        Tick();
    }
    idleMs = 0;
    form->MouseHookMouseMove();
    // Locked at once: the lock counts before the warnings come.
    SendMessageW(form->Handle(), WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
    Tick(90);
    SendMessageW(form->Handle(), WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
    form->MouseHookMouseMove();
    EXPECT_EQ(Events(), (Lines{"work-start,180,", "warning,120,", "away,75,idle", "work-start,180,",
                               "away,90,lock", "work-start,180,"}));
}

// A rest held by a presentation, then by a call: one line each, with how long.
TEST_F(RecordTest, AHeldRestIsWrittenWithHowLongAndWhy) {
    StartWith(kShort);
    Tick(175);
    shellState = QUNS_PRESENTATION_MODE;
    Tick(5 + 30);
    shellState = QUNS_ACCEPTS_NOTIFICATIONS;
    inCall = true;
    Tick(12);
    inCall = false;
    Tick();
    ASSERT_TRUE(form->RestTimer.Enabled());
    EXPECT_EQ(Events(), (Lines{"work-start,180,", "warning,120,", "warning,60,",
                               "held,30,presentation", "held,12,meeting", "rest-start,60,"}));
    // A rest held when the program ends: the line says how long, up to then.
    Tick(61);
    form->MouseHookMouseMove();
    inCall = true;
    Tick(180 + 7);
    ASSERT_TRUE(form->Cycle.RestHeld());
    form->Close();
    EXPECT_EQ(Events().back(), "held,7,meeting");
}

// The short breaks: shown and had, clicked away, skipped from the menu.
TEST_F(RecordTest, ShortBreaksAreWrittenAsShownHadAndSkipped) {
    StartWith(
        "WorkPeriod=30\r\nRestPeriod=1\r\nAlertMethod=9\r\nMicroBreaks=1\r\nMicroInterval=1\r\n"
        "MicroLength=10\r\n");
    Tick(60);
    ASSERT_TRUE(form->ShortBreakVeil.Shown());
    for (int i = 1; i <= 10; ++i) {
        idleMs = i * 1000ull;
        Tick();
    }
    ASSERT_FALSE(form->ShortBreakVeil.Shown());
    idleMs = 0;
    Tick(60);
    ASSERT_TRUE(form->ShortBreakVeil.Shown());
    form->ShortBreakVeilClick();
    form->ActionSkipShortBreak.Execute();
    form->ActionSkipShortBreak.Execute();  // one skip at a time
    EXPECT_EQ(Events(), (Lines{"work-start,1800,", "micro-shown,10,", "micro-complete,10,",
                               "micro-shown,10,", "micro-skip,10,click", "micro-skip,10,next"}));
}

// A pause and its resume, then hours that end: each with until when.
TEST_F(RecordTest, PausesAndTheHoursAreWrittenWithUntilWhen) {
    StartWith(kShort);
    form->ActionPauseOneHour.Execute();
    Tick(5);
    form->ActionResume.Execute();
    form->ActionPauseUntilResumed.Execute();
    form->ActionResume.Execute();
    WriteSettings(std::string(kShort) + "WorkHours=1\r\nWorkStart=08:00\r\nWorkEnd=10:01\r\n");
    form->OptionDialogClosed(texts.Language());
    Tick(60);
    EXPECT_EQ(Events(), (Lines{"work-start,180,", "pause,,until 2027-01-04T11:00", "resume,,",
                               "work-start,180,", "pause,,until resumed", "resume,,",
                               "work-start,180,", "off-hours,,until 2027-01-05T08:00"}));
}

// Another program holds the record without sharing it: the cycle goes on, the lines
// wait, and once it lets go the next event writes them all, in order.
TEST_F(RecordTest, ARecordHeldByAnotherProgramLosesNothing) {
    StartWith(kShort);
    ASSERT_EQ(Events().size(), 1u);
    UniqueFile held(CreateFileW(RecordFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    RunWorkOut();
    EXPECT_TRUE(form->RestTimer.Enabled()) << "the rest came on time";
    EXPECT_EQ(form->Journal.Waiting(), 3u);
    EXPECT_EQ(form->Journal.Failure(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // What the Statistics window says meanwhile.
    EXPECT_EQ(
        form->RecordProblem().rfind(L"The record of rests cannot be written at the moment (", 0),
        0u)
        << test::Narrow(form->RecordProblem());
    held.reset();
    Tick(61);
    EXPECT_EQ(form->Journal.Waiting(), 0u);
    EXPECT_EQ(form->Journal.Failure(), 0u);
    EXPECT_EQ(form->RecordProblem(), L"");
    EXPECT_EQ(Events(), (Lines{"work-start,180,", "warning,120,", "warning,60,", "rest-start,60,",
                               "rest-complete,60,"}));
}

}  // namespace
