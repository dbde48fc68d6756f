#include "reminder/WorkingHours.h"

namespace {
// Howard Hinnant's days-from-civil and its inverse: exact for every Gregorian date.
long long DaysFromCivil(long long y, int m, int d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, int& year, int& month, int& day) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}
}  // namespace

LocalTime LocalTime::FromSystemTime(const SYSTEMTIME& time) {
    return {time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute};
}

SYSTEMTIME LocalTime::ToSystemTime() const {
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wDayOfWeek = static_cast<WORD>(Weekday());
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    return time;
}

long long LocalTime::DayNumber() const { return DaysFromCivil(year, month, day); }

int LocalTime::Weekday() const {
    // 1 January 1970 was a Thursday.
    return static_cast<int>(((DayNumber() + 4) % 7 + 7) % 7);
}

LocalTime LocalTime::FromDayNumber(long long dayNumber, int minuteOfDay) {
    LocalTime time;
    CivilFromDays(dayNumber, time.year, time.month, time.day);
    time.hour = minuteOfDay / 60;
    time.minute = minuteOfDay % 60;
    return time;
}

LocalTime LocalTime::DaysLater(long long days) const {
    return FromDayNumber(DayNumber() + days, MinuteOfDay());
}

LocalTime LocalTime::MinutesLater(long long minutes) const {
    const long long at = DayNumber() * 1440 + MinuteOfDay() + minutes;
    // Floor division, so that minutes back before 1970 land on the day before.
    const long long day = at >= 0 ? at / 1440 : (at - 1439) / 1440;
    return FromDayNumber(day, static_cast<int>(at - day * 1440));
}

void WorkingHours::SettingsChanged(const Values& values) {
    on_ = values.on;
    days_ = values.days >= 0 && values.days <= AllDays ? values.days : DefaultDays;
    start_ = ParseClockTime(values.start).value_or(DefaultStart);
    end_ = ParseClockTime(values.end).value_or(DefaultEnd);
}

bool WorkingHours::DaySet(long long dayNumber) const {
    const int weekday = LocalTime::FromDayNumber(dayNumber, 0).Weekday();
    // Monday is the first bit, Sunday the seventh.
    return (days_ >> ((weekday + 6) % 7) & 1) != 0;
}

int WorkingHours::SpanMinutes() const {
    if (end_ == start_) return MinutesPerDay;
    return end_ > start_ ? end_ - start_ : end_ + MinutesPerDay - start_;
}

std::optional<long long> WorkingHours::SpanAt(const LocalTime& now) const {
    const long long today = now.DayNumber();
    const int minute = now.MinuteOfDay();
    // A span that began today, or one that began yesterday and runs past midnight.
    if (minute >= start_ && minute - start_ < SpanMinutes() && DaySet(today)) return today;
    if (minute + MinutesPerDay - start_ < SpanMinutes() && DaySet(today - 1)) return today - 1;
    return std::nullopt;
}

bool WorkingHours::Inside(const LocalTime& now) const { return !on_ || SpanAt(now).has_value(); }

std::optional<LocalTime> WorkingHours::NextStart(const LocalTime& now) const {
    if (!on_ || days_ == 0) return std::nullopt;
    const long long today = now.DayNumber();
    for (long long day = today; day <= today + 7; ++day) {
        if (day == today && start_ <= now.MinuteOfDay()) continue;
        if (DaySet(day)) return LocalTime::FromDayNumber(day, start_);
    }
    return std::nullopt;
}

WorkingHours::Edge WorkingHours::Tick(const LocalTime& now) {
    const std::optional<long long> span = on_ ? SpanAt(now) : std::nullopt;
    const bool inside = !on_ || span.has_value();
    const bool wasTicked = ticked_;
    const bool wasInside = lastInside_;
    const std::optional<long long> lastSpan = lastSpan_;
    ticked_ = true;
    lastInside_ = inside;
    lastSpan_ = span;
    if (!wasTicked) return Edge::None;
    if (inside != wasInside) return inside ? Edge::Began : Edge::Ended;
    // Inside on both ticks: a span of its own only when both were spans (hours
    // turned on or off inside go on with the period that runs).
    if (!inside || !span || !lastSpan || *span == *lastSpan) return Edge::None;
    const bool touching =
        SpanMinutes() == MinutesPerDay && (*span - *lastSpan == 1 || *lastSpan - *span == 1);
    return touching ? Edge::None : Edge::Began;
}
