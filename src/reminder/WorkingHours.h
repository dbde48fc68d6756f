// The user's working hours, without windows: outside them Tarvel counts nothing and
// shows nothing, and each time they begin a fresh work period starts. The hours are
// wall-clock: the form gives each tick the local time (GetLocalTime), so a clock,
// time-zone or daylight-saving change is taken at the next tick. What the form does
// on an edge (a rest running when the hours end runs to its end) is the form's.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "foundation/Dates.h"

// A local wall time to the minute. The weekday follows from the date.
struct LocalTime {
    int year = 2000;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;

    static LocalTime FromSystemTime(const SYSTEMTIME& time);
    SYSTEMTIME ToSystemTime() const;
    // Days since 1 January 1970 (negative before it), on the proleptic Gregorian calendar.
    long long DayNumber() const;
    // 0 Sunday .. 6 Saturday, as SYSTEMTIME's wDayOfWeek.
    int Weekday() const;
    int MinuteOfDay() const { return hour * 60 + minute; }
    // The same wall time so many days on (or back), or the wall time so many minutes
    // on; the calendar carried.
    LocalTime DaysLater(long long days) const;
    LocalTime MinutesLater(long long minutes) const;
    static LocalTime FromDayNumber(long long dayNumber, int minuteOfDay);

    bool operator==(const LocalTime&) const = default;
};

class WorkingHours {
public:
    // As the settings file holds them; Values{} are a new installation's.
    struct Values {
        bool on = false;
        int days = 31;  // Monday 1, Tuesday 2, ... Sunday 64
        std::wstring start = L"08:00";
        std::wstring end = L"18:00";
    };

    enum class Edge {
        None,
        Began,  // the hours began: a fresh work period
        Ended,  // the hours ended: count nothing from now on
    };

    static constexpr int AllDays = 127;
    static constexpr int DefaultDays = 31;
    static constexpr int DefaultStart = 8 * 60;
    static constexpr int DefaultEnd = 18 * 60;
    static constexpr int MinutesPerDay = 24 * 60;

    // A new installation's: off.
    WorkingHours() = default;
    explicit WorkingHours(const Values& values) { SettingsChanged(values); }

    // New values; the last tick's state is kept, so the next tick tells whether the
    // change itself began or ended the hours.
    void SettingsChanged(const Values& values);

    // Off: always inside. A span runs from the start to the end on each day whose bit
    // is set; an end before the start runs past midnight into the next day, equal
    // times make it 24 hours long. The end's minute is outside.
    bool Inside(const LocalTime& now) const;
    // The first start after now (inside or not); none when off or no day is set.
    std::optional<LocalTime> NextStart(const LocalTime& now) const;
    // Once a tick: where now stands against the last tick. The first tick is None
    // (the form starts a work period when it starts). Two spans that touch (24 hours
    // on days in a row) are one; a jump from one span into another that does not
    // touch it (the machine slept through the hours in between, the date was set)
    // begins the hours afresh.
    Edge Tick(const LocalTime& now);

    bool On() const { return on_; }
    int Days() const { return days_; }
    int StartMinute() const { return start_; }
    int EndMinute() const { return end_; }

private:
    // The day number of the span that holds now, if one does.
    std::optional<long long> SpanAt(const LocalTime& now) const;
    bool DaySet(long long dayNumber) const;
    int SpanMinutes() const;

    bool on_ = false;
    int days_ = DefaultDays;
    int start_ = DefaultStart;
    int end_ = DefaultEnd;

    bool ticked_ = false;
    std::optional<long long> lastSpan_;  // the last tick's span: none outside or while off
    bool lastInside_ = false;
};
