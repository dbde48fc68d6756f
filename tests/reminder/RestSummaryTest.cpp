// The rest record read back: lines that count and lines that do not, the days events
// fall on, and the week's and month's sums over a long record.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "reminder/RestSummary.h"

namespace {

using Totals = RestSummary::Totals;

const char* const kHeader = "time,event,seconds,detail\n";

LocalTime Date(int year, int month, int day) { return {year, month, day, 0, 0}; }

struct DayCase {
    const char* name;
    std::string text;
    LocalTime date;
    Totals expected;
    int unknown;
    int unread;
};

Totals Work(long long seconds, int restsDue = 0) {
    Totals t;
    t.workSeconds = seconds;
    t.restsDue = restsDue;
    return t;
}

TEST(RestSummary, SumsEachDayAsWritten) {
    Totals counts;
    counts.restsCompleted = 1;
    counts.restsEndedEarly = 1;
    counts.postponed = 2;
    counts.awayCount = 1;
    counts.awaySeconds = 600;
    counts.heldSeconds = 90;
    counts.microCompleted = 1;
    counts.microSkipped = 1;
    Totals unknownKept = Work(600, 1);
    Totals early;
    early.restsEndedEarly = 1;
    // clang-format off
    const DayCase cases[] = {
        {"empty text", "", Date(2027, 1, 4), {}, 0, 0},
        {"header only", kHeader, Date(2027, 1, 4), {}, 0, 0},
        {"each event counted",
         std::string(kHeader) +
         "2027-01-04T10:00:00+01:00,rest-complete,,\n"
         "2027-01-04T10:01:00+01:00,rest-early,45,\n"
         "2027-01-04T10:02:00+01:00,postpone,,\n"
         "2027-01-04T10:03:00+01:00,postpone,,\n"
         "2027-01-04T10:04:00+01:00,away,600,idle\n"
         "2027-01-04T10:05:00+01:00,held,90,\"meeting, \"\"call\"\"\"\n"
         "2027-01-04T10:06:00+01:00,micro-shown,,\n"
         "2027-01-04T10:07:00+01:00,micro-complete,,\n"
         "2027-01-04T10:08:00+01:00,micro-skip,,\n",
         Date(2027, 1, 4), counts, 0, 0},
        // Midnight parts: 23:00 to 00:30 gives an hour to the 4th...
        {"work before midnight",
         std::string(kHeader) +
         "2027-01-04T23:00:00+01:00,work-start,,\n"
         "2027-01-05T00:30:00+01:00,rest-start,,\n",
         Date(2027, 1, 4), Work(3600), 0, 0},
        // ... and half an hour, with the rest, to the 5th.
        {"work after midnight",
         std::string(kHeader) +
         "2027-01-04T23:00:00+01:00,work-start,,\n"
         "2027-01-05T00:30:00+01:00,rest-start,,\n",
         Date(2027, 1, 5), Work(1800, 1), 0, 0},
        // Clocks forward at 02:00: 01:30 to 03:30 on the wall is one real hour.
        {"offset changes mid-day",
         std::string(kHeader) +
         "2027-03-28T01:30:00+01:00,work-start,,\n"
         "2027-03-28T03:30:00+02:00,rest-start,,\n",
         Date(2027, 3, 28), Work(3600, 1), 0, 0},
        // 00:30 at +02:00 is still the 4th in UTC; the user saw the 5th.
        {"date as written, not in UTC",
         std::string(kHeader) +
         "2027-01-05T00:30:00+02:00,rest-start,,\n",
         Date(2027, 1, 5), Work(0, 1), 0, 0},
        {"nothing on the day before in UTC",
         std::string(kHeader) +
         "2027-01-05T00:30:00+02:00,rest-start,,\n",
         Date(2027, 1, 4), {}, 0, 0},
        {"a last line with its newline counts",
         std::string(kHeader) + "2027-01-04T10:01:00+01:00,rest-early,45,\n",
         Date(2027, 1, 4), early, 0, 0},
        {"a torn last line does not",
         std::string(kHeader) + "2027-01-04T10:01:00+01:00,rest-early,45,",
         Date(2027, 1, 4), {}, 0, 1},
        {"a line cut short inside",
         std::string(kHeader) + "2027-01-04T10:01:00+01:00,rest-ea\n",
         Date(2027, 1, 4), {}, 0, 1},
        {"lines that do not parse",
         std::string(kHeader) +
         "2027-01-04T10:01:00Z,rest-early,45,\n"
         "2027-02-30T10:01:00+01:00,rest-early,45,\n"
         "2027-01-04T10:01:00+01:00,rest-early,4x,\n"
         "2027-01-04T10:01:00+01:00,rest-early,45,\"open\n"
         "2027-01-04T10:01:00+01:00,rest-early\n",
         Date(2027, 1, 4), {}, 0, 5},
        {"an unknown event counts as nothing",
         std::string(kHeader) +
         "2027-01-04T10:00:00+01:00,work-start,,\n"
         "2027-01-04T10:05:00+01:00,stretch,30,neck\n"
         "2027-01-04T10:10:00+01:00,rest-start,,\n",
         Date(2027, 1, 4), unknownKept, 1, 0},
        // Tarvel ended without a word after 09:40: work stops at its last event.
        {"a work-start closes work still open",
         std::string(kHeader) +
         "2027-01-04T09:00:00+01:00,work-start,,\n"
         "2027-01-04T09:40:00+01:00,warning,,\n"
         "2027-01-04T14:00:00+01:00,work-start,,\n"
         "2027-01-04T14:30:00+01:00,pause,,2027-01-04T15:00:00+01:00\n",
         Date(2027, 1, 4), Work(2400 + 1800), 0, 0},
        {"work open at the end stops at the last event",
         std::string(kHeader) +
         "2027-01-04T09:00:00+01:00,work-start,,\n"
         "2027-01-04T09:20:00+01:00,micro-shown,,\r\n",
         Date(2027, 1, 4), Work(1200), 0, 0},
    };
    // clang-format on
    for (const DayCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RestSummary summary(c.text);
        EXPECT_EQ(summary.Day(c.date), c.expected);
        EXPECT_EQ(summary.Record().unknownLines, c.unknown);
        EXPECT_EQ(summary.Record().unreadLines, c.unread);
    }
}

TEST(RestSummary, KeepsUnknownEventsAndTheirText) {
    const RestSummary summary(std::string(kHeader) +
                              "2027-01-04T10:05:00+01:00,stretch,30,neck\n"
                              "2027-01-04T10:06:00-05:30,held,90,\"a \"\"b\"\", c\"\n");
    ASSERT_EQ(summary.Record().events.size(), 2u);
    EXPECT_EQ(summary.Record().events[0].kind, RestSummary::Kind::Unknown);
    EXPECT_EQ(summary.Record().events[0].seconds, 30);
    EXPECT_EQ(summary.Record().events[0].detail, "neck");
    EXPECT_EQ(summary.Record().events[1].kind, RestSummary::Kind::Held);
    EXPECT_EQ(summary.Record().events[1].offset, -(5 * 3600 + 1800));
    EXPECT_EQ(summary.Record().events[1].detail, "a \"b\", c");
    EXPECT_TRUE(RestSummary("").Record().events.empty());
    EXPECT_TRUE(RestSummary("").Days().empty());
}

// A time far from the others (a clock set wrong, a damaged line) ends or begins a
// period of thousands of years: its work stops two days after it began, so the
// summary keeps a few days and sane totals, and the bad line costs next to nothing.
TEST(RestSummary, CapsAPeriodThatABadTimeStretches) {
    struct Case {
        const char* name;
        std::string text;
        size_t days;            // in Days()
        long long workSeconds;  // over all of them
    };
    constexpr long long Cap = 48 * 3600;
    // clang-format off
    const Case cases[] = {
        // The cap's own length still counts whole: the period is real for all we know.
        {"two days exactly",
         std::string(kHeader) +
         "2027-01-04T09:00:00+01:00,work-start,,\n"
         "2027-01-06T09:00:00+01:00,rest-start,,\n",
         3, Cap},
        {"a far-future end",
         std::string(kHeader) +
         "2027-01-04T09:00:00+01:00,work-start,,\n"
         "9999-12-31T10:00:00+01:00,rest-start,,\n",
         4, Cap},
        {"a far-past start",
         std::string(kHeader) +
         "0001-01-01T09:00:00+00:00,work-start,,\n"
         "2027-01-04T10:00:00+01:00,rest-start,,\n",
         4, Cap},
        // The bad line is the last sign of life the next work-start closes work at.
        {"a far-future line between periods",
         std::string(kHeader) +
         "2027-01-04T09:00:00+01:00,work-start,,\n"
         "9999-12-31T10:00:00+01:00,warning,,\n"
         "2027-01-04T11:00:00+01:00,work-start,,\n"
         "2027-01-04T11:50:00+01:00,rest-start,,\n",
         4, Cap + 50 * 60},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RestSummary summary(c.text);
        EXPECT_EQ(summary.Record().unreadLines, 0);
        EXPECT_EQ(summary.Days().size(), c.days);
        long long work = 0;
        for (const auto& [day, totals] : summary.Days()) {
            EXPECT_LE(totals.workSeconds, 24 * 3600) << "day " << day;
            work += totals.workSeconds;
        }
        EXPECT_EQ(work, c.workSeconds);
    }
    // Split on the days it covers: 15 hours, a whole day, 9 hours.
    const RestSummary summary(cases[1].text);
    EXPECT_EQ(summary.Day(Date(2027, 1, 4)).workSeconds, 15 * 3600);
    EXPECT_EQ(summary.Day(Date(2027, 1, 5)).workSeconds, 24 * 3600);
    EXPECT_EQ(summary.Day(Date(2027, 1, 6)).workSeconds, 9 * 3600);
    EXPECT_EQ(summary.Day(Date(9999, 12, 31)).restsDue, 1);
}

// 400 days from 1 December 2026, each with eight hours of work in periods of 50
// minutes, a rest after each, short breaks every 10 minutes (one in five skipped),
// and a postponed rest on even days.
TEST(RestSummary, SumsALongRecordWithShortBreaks) {
    constexpr int Days = 400;
    const long long firstDay = Date(2026, 12, 1).DayNumber();
    std::string text = kHeader;
    char line[96];
    auto add = [&](const LocalTime& t, int minuteOfDay, const char* event, const char* rest) {
        snprintf(line, sizeof line, "%04d-%02d-%02dT%02d:%02d:00+01:00,%s,%s\n", t.year, t.month,
                 t.day, minuteOfDay / 60, minuteOfDay % 60, event, rest);
        text += line;
    };
    Totals perDay;
    for (int d = 0; d < Days; ++d) {
        const LocalTime day = LocalTime::FromDayNumber(firstDay + d, 0);
        if (d % 2 == 0) add(day, 7 * 60 + 55, "postpone", ",");
        for (int period = 0; period < 8; ++period) {
            const int start = 8 * 60 + period * 60;
            add(day, start, "work-start", ",");
            for (int micro = 1; micro <= 4; ++micro) {
                add(day, start + micro * 10, "micro-shown", ",");
                const bool skip = (period * 4 + micro) % 5 == 0;
                add(day, start + micro * 10, skip ? "micro-skip" : "micro-complete", ",");
            }
            add(day, start + 49, "warning", ",");
            add(day, start + 50, "rest-start", ",");
            add(day, start + 59, "rest-complete", ",");
        }
    }
    perDay.workSeconds = 8 * 50 * 60;
    perDay.restsDue = 8;
    perDay.restsCompleted = 8;
    perDay.microCompleted = 32 - 6;  // 5, 10 ... 30 of 32 skipped
    perDay.microSkipped = 6;

    const RestSummary summary(text);
    EXPECT_EQ(summary.Record().unreadLines, 0);
    EXPECT_EQ(summary.Record().unknownLines, 0);
    ASSERT_EQ(summary.Days().size(), static_cast<size_t>(Days));
    EXPECT_GT(summary.Record().events.size(), 24'000u);

    Totals evenDay = perDay;
    evenDay.postponed = 1;
    EXPECT_EQ(summary.Day(Date(2026, 12, 1)), evenDay);
    EXPECT_EQ(summary.Day(Date(2026, 12, 2)), perDay);
    EXPECT_EQ(summary.Day(Date(2026, 11, 30)), Totals{});

    // A week takes seven days whatever their parity: four even, three odd here.
    auto times = [](Totals t, int n) {
        Totals sum;
        for (int i = 0; i < n; ++i) sum += t;
        return sum;
    };
    Totals week = times(perDay, 7);
    week.postponed = 4;
    EXPECT_EQ(summary.Week(Date(2026, 12, 7)), week);
    // The week ending on the first day holds that day alone.
    EXPECT_EQ(summary.Week(Date(2026, 12, 1)), evenDay);

    // February 2028 has 29 days, from day 457: past the record; February 2027 from
    // day 62 has 28, 14 even.
    Totals february = times(perDay, 28);
    february.postponed = 14;
    EXPECT_EQ(summary.Month(Date(2027, 2, 10)), february);
    // The record ends on 4 January 2028 (day 399, odd): four days of that month.
    Totals lastMonth = times(perDay, 4);
    lastMonth.postponed = 2;
    EXPECT_EQ(summary.Month(Date(2028, 1, 20)), lastMonth);
    EXPECT_EQ(summary.Month(Date(2028, 2, 1)), Totals{});
}

TEST(RestSummaryCsv, OneLineADayInDateOrderUnderTheHeader) {
    const struct {
        const char* name;
        std::string record;
        std::string csv;
    } cases[] = {
        {"no record", "", ""},
        {"two days in date order, a torn and an unknown line passed over",
         std::string(kHeader) + "2027-01-04T10:04:00+01:00,away,600,idle\n"
                                "2027-01-04T10:05:00+01:00,held,90,\n"
                                "2027-01-04T10:06:00+01:00,postpone,,\n"
                                "2027-01-04T10:07:00+01:00,micro-complete,,\n"
                                "2027-01-04T10:08:00+01:00,rest-early,45,\n"
                                "2027-01-05T09:00:00+01:00,work-start,,\n"
                                "2027-01-05T09:50:00+01:00,rest-start,,\n"
                                "2027-01-05T10:00:00+01:00,rest-complete,,\n"
                                "2027-01-05T10:01:00+01:00,micro-skip,,\n"
                                "2027-01-05T10:02:00+01:00,beam-up,,from a newer Tarvel\n"
                                "2027-01-05T11:00:00+01:00,rest-sta",
         "2027-01-04,0,0,0,1,1,1,600,90,1,0\r\n"
         "2027-01-05,3000,1,1,0,0,0,0,0,0,1\r\n"},
    };
    const std::string header =
        "date,work seconds,rests due,completed,ended early,postponed,away count,away seconds,"
        "held seconds,short breaks completed,short breaks skipped\r\n";
    for (const auto& c : cases) {
        const RestSummary summary(c.record);
        EXPECT_EQ(RestSummaryCsv(summary), header + c.csv) << c.name;
    }
}

}  // namespace
