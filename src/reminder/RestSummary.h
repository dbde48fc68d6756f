// The rest record read back and summed, without windows: the record is UTF-8 CSV,
// one event a line under the header "time,event,seconds,detail", the time local with
// its UTC offset ("2027-01-04T10:00:00+01:00"). Each event belongs to the date written
// in its time, so a time-zone change keeps it on the day the user saw; lengths of time
// are taken between the UTC instants, so the same change neither adds nor takes work.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reminder/WorkingHours.h"

class RestSummary {
public:
    enum class Kind {
        WorkStart,
        Warning,
        RestStart,
        RestComplete,
        RestEarly,
        Postpone,
        Away,
        Held,
        MicroShown,
        MicroComplete,
        MicroSkip,
        Pause,
        Resume,
        OffHours,
        Unknown,  // a name a newer Tarvel writes: kept, counted as nothing
    };

    struct Event {
        long long day = 0;  // the written date, as LocalTime::DayNumber
        long long utc = 0;  // seconds since 1970 in UTC
        int offset = 0;     // of the written time, seconds east of UTC
        Kind kind = Kind::Unknown;
        std::optional<long long> seconds;
        std::string detail;
    };

    struct Totals {
        long long workSeconds = 0;
        int restsDue = 0;         // rest-start
        int restsCompleted = 0;   // rest-complete
        int restsEndedEarly = 0;  // rest-early
        int postponed = 0;
        int awayCount = 0;  // away: each counted as a rest
        long long awaySeconds = 0;
        long long heldSeconds = 0;
        int microCompleted = 0;
        int microSkipped = 0;

        Totals& operator+=(const Totals& other);
        bool operator==(const Totals&) const = default;
    };

    struct Parsed {
        std::vector<Event> events;
        int unknownLines = 0;  // events of a name we do not know
        int unreadLines = 0;   // lines that do not parse, and a torn last line
    };

    // Never throws but for memory: a line that does not parse is skipped, and so is a
    // last line without its newline (the writer may be halfway through it).
    static Parsed Parse(std::string_view text);

    explicit RestSummary(std::string_view text);

    const Parsed& Record() const { return parsed_; }
    // Days with an event or a part of work, by LocalTime::DayNumber.
    const std::map<long long, Totals>& Days() const { return days_; }
    Totals Day(const LocalTime& date) const;
    // The seven days ending on lastDay, lastDay with them.
    Totals Week(const LocalTime& lastDay) const;
    // The calendar month of date.
    Totals Month(const LocalTime& date) const;

private:
    Totals Span(long long firstDay, long long lastDay) const;

    Parsed parsed_;
    std::map<long long, Totals> days_;
};

// The sums of each day of the record as UTF-8 CSV for a spreadsheet: a header line,
// then a line per day in date order, the date as "2027-01-04", each line ended by CRLF.
std::string RestSummaryCsv(const RestSummary& summary);
