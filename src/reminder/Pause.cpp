#include "reminder/Pause.h"

#include <windows.h>

#include "foundation/Dates.h"

namespace {
using Kind = ProgramState::KeptPause::Kind;

constexpr Pause::UtcTicks Minutes(long long minutes) {
    return static_cast<Pause::UtcTicks>(minutes) * Pause::TicksPerMinute;
}
}  // namespace

Pause::Pause(ProgramState state, UtcTicks now) : state_(std::move(state)) {
    const ProgramState::KeptPause kept = state_.Pause();
    if (kept.kind == Kind::UntilResumed) kind_ = Kind::UntilResumed;
    if (kept.kind == Kind::Until && kept.untilUtc > now && kept.untilUtc - now <= MaxAhead) {
        kind_ = Kind::Until;
        until_ = kept.untilUtc;
    }
}

LocalTime Pause::TomorrowEnd(const LocalTime& localNow, const WorkingHours& hours) {
    if (const std::optional<LocalTime> start = hours.NextStart(localNow)) return *start;
    return LocalTime::FromDayNumber(localNow.DayNumber() + 1, TomorrowHour * 60);
}

void Pause::Start(Length length, UtcTicks now, const LocalTime& localNow, const WorkingHours& hours,
                  const LocalToUtc& toUtc) {
    kind_ = Kind::Until;
    switch (length) {
        case Length::HalfHour: until_ = now + Minutes(30); break;
        case Length::OneHour: until_ = now + Minutes(60); break;
        case Length::TwoHours: until_ = now + Minutes(120); break;
        case Length::UntilResumed: kind_ = Kind::UntilResumed; break;
        case Length::UntilTomorrow: {
            const LocalTime end = TomorrowEnd(localNow, hours);
            const UtcTicks utc = toUtc ? toUtc(end).value_or(0) : 0;
            // Without the zone's answer, the wall-clock minutes from now.
            const long long minutes = (end.DayNumber() - localNow.DayNumber()) * 24 * 60 +
                                      end.MinuteOfDay() - localNow.MinuteOfDay();
            until_ = utc > now ? utc : now + Minutes(minutes > 0 ? minutes : 1);
            break;
        }
    }
    if (kind_ == Kind::UntilResumed) until_ = 0;
    Write();
}

bool Pause::Resume() {
    if (!Active()) return false;
    kind_ = Kind::None;
    until_ = 0;
    Write();
    return true;
}

bool Pause::Tick(UtcTicks now) {
    if (kind_ != Kind::Until || now < until_) return false;
    kind_ = Kind::None;
    until_ = 0;
    return true;
}

std::optional<Pause::UtcTicks> Pause::End() const {
    if (kind_ != Kind::Until) return std::nullopt;
    return until_;
}

void Pause::Write() const { state_.RecordPause({kind_, until_}); }

Pause::UtcTicks SystemUtcNow() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return FileTimeTicks(now);
}

LocalTime SystemLocalNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return LocalTime::FromSystemTime(now);
}

std::optional<Pause::UtcTicks> SystemLocalToUtc(const LocalTime& local) {
    const SYSTEMTIME wall = local.ToSystemTime();
    SYSTEMTIME utc{};
    FILETIME ticks{};
    if (!TzSpecificLocalTimeToSystemTime(nullptr, &wall, &utc) ||
        !SystemTimeToFileTime(&utc, &ticks))
        return std::nullopt;
    return FileTimeTicks(ticks);
}

std::optional<LocalTime> SystemUtcToLocal(Pause::UtcTicks utc) {
    const FILETIME ticks = TicksFileTime(utc);
    SYSTEMTIME universal{}, wall{};
    if (!FileTimeToSystemTime(&ticks, &universal) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &wall))
        return std::nullopt;
    return LocalTime::FromSystemTime(wall);
}
