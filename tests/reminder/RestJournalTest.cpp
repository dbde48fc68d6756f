// What the main form tells the record: the lines, the day's rests, held runs, the
// first start's pruning, and nothing at all while it is off.
#include <gtest/gtest.h>

#include <string>

#include "reminder/RestJournal.h"
#include "tests/support/TestSupport.h"

namespace {

const std::string kHeader = "time,event,seconds,detail\r\n";

class RestJournalTest : public ::testing::Test {
protected:
    RestJournal Journal() {
        return RestJournal(path, [this] { return time; });
    }
    std::string Text() const { return test::ReadFileBytes(path); }

    test::TempDir dir;
    std::wstring path = dir / L"Tarvel - user - history.csv";
    std::string time = "2027-01-04T10:00:00+01:00";
};

TEST_F(RestJournalTest, WritesEachEventAsALineAndNothingWhileOff) {
    RestJournal journal = Journal();
    journal.Note("rest-start", 600);
    EXPECT_FALSE(test::PathExists(path)) << "off writes nothing";
    journal.SetOn(true);
    journal.WorkStarts(3000);
    journal.Note("rest-early", 412);
    journal.Note("pause", {}, L"until resumed");
    EXPECT_EQ(Text(), kHeader +
                          "2027-01-04T10:00:00+01:00,work-start,3000,\r\n"
                          "2027-01-04T10:00:00+01:00,rest-early,412,\r\n"
                          "2027-01-04T10:00:00+01:00,pause,,until resumed\r\n");
    journal.SetOn(false);
    journal.Note("resume");
    EXPECT_EQ(Text().find(",resume,"), std::string::npos);
}

// The tray hint's figures: today's lines already in the record (a restart), each
// counted once, other days' and a torn line's not; a new day starts from none.
TEST_F(RestJournalTest, TodaysRestsCountFromTheRecordAndTheNewLines) {
    test::WriteFileBytes(path, kHeader +
                                   "2027-01-03T23:50:00+01:00,rest-start,600,\r\n"
                                   "2027-01-04T08:00:00+01:00,rest-start,600,\r\n"
                                   "2027-01-04T08:10:00+01:00,rest-complete,600,\r\n"
                                   "2027-01-04T09:00:00+01:00,rest-start,600,\r\n"
                                   "2027-01-04T09:05:00+01:00,rest-complete,6");
    RestJournal journal = Journal();
    EXPECT_EQ(journal.Today().started, 0) << "off counts nothing";
    journal.SetOn(true);
    EXPECT_EQ(journal.Today().started, 2);
    EXPECT_EQ(journal.Today().completed, 1);
    journal.Note("rest-complete", 600);
    journal.Note("rest-start", 600);
    EXPECT_EQ(journal.Today().started, 3);
    EXPECT_EQ(journal.Today().completed, 2);
    // The first start dropped the torn line; the new lines follow the whole ones.
    EXPECT_EQ(Text().substr(Text().find("09:00:00")),
              "09:00:00+01:00,rest-start,600,\r\n"
              "2027-01-04T10:00:00+01:00,rest-complete,600,\r\n"
              "2027-01-04T10:00:00+01:00,rest-start,600,\r\n");

    time = "2027-01-05T00:00:01+01:00";
    EXPECT_EQ(journal.Today().started, 0);
    journal.Note("rest-start", 600);
    EXPECT_EQ(journal.Today().started, 1);
    EXPECT_EQ(journal.Today().completed, 0);
}

// A run of held ticks is one line, written when it ends: on the first free tick, on a
// change of what holds it, or when a work period starts meanwhile.
TEST_F(RestJournalTest, AHeldRunIsOneLineWithItsLength) {
    using Hold = RestCycle::Hold;
    RestJournal journal = Journal();
    journal.SetOn(true);
    for (int i = 0; i < 3; ++i) journal.HeldTick(Hold::Presentation);
    EXPECT_FALSE(test::PathExists(path)) << "written only when it ends";
    for (int i = 0; i < 2; ++i) journal.HeldTick(Hold::Call);
    journal.HeldTick(Hold::None);
    journal.HeldTick(Hold::None);
    journal.HeldTick(Hold::Call);
    journal.WorkStarts(60);
    EXPECT_EQ(Text(), kHeader +
                          "2027-01-04T10:00:00+01:00,held,3,presentation\r\n"
                          "2027-01-04T10:00:00+01:00,held,2,meeting\r\n"
                          "2027-01-04T10:00:00+01:00,held,1,meeting\r\n"
                          "2027-01-04T10:00:00+01:00,work-start,60,\r\n");
}

// The first time it is turned on the days beyond those kept go; not again later,
// and never while off.
TEST_F(RestJournalTest, TheFirstStartDropsTheDaysBeyondThoseKept) {
    const std::string old = "2025-11-29T23:59:59+01:00,rest-start,600,\r\n";
    const std::string kept = "2025-11-30T00:00:00+01:00,rest-start,600,\r\n";
    test::WriteFileBytes(path, kHeader + old + kept);
    {
        RestJournal off = Journal();
        off.Note("warning", 120);
        EXPECT_EQ(Text(), kHeader + old + kept) << "off leaves the record alone";
    }
    // The 400th day before 4 January 2027 is 30 November 2025: it stays.
    RestJournal journal = Journal();
    journal.SetOn(true);
    EXPECT_EQ(Text(), kHeader + kept);
    test::WriteFileBytes(path, kHeader + old + kept);
    journal.SetOn(false);
    journal.SetOn(true);
    EXPECT_EQ(Text(), kHeader + old + kept) << "once a start";
}

}  // namespace
