// The user's pause of the reminder, without windows: while it runs nothing counts,
// and when it ends (or on Resume) a fresh work period begins with one balloon. It
// outlives a restart of Tarvel and a logon: each start and resume is written at once
// through ProgramState, its end in UTC, so a clock or time-zone change moves
// nothing. Times are FILETIME ticks (100 ns since 1601, UTC).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "foundation/ProgramState.h"
#include "reminder/WorkingHours.h"

class Pause {
public:
    enum class Length { HalfHour, OneHour, TwoHours, UntilTomorrow, UntilResumed };

    using UtcTicks = uint64_t;
    // A local wall time in UTC by the time-zone rules of its date; none when the
    // system cannot say. The form passes SystemLocalToUtc.
    using LocalToUtc = std::function<std::optional<UtcTicks>(const LocalTime&)>;

    static constexpr UtcTicks TicksPerMinute = 60ull * 10'000'000;
    // "Until tomorrow" with no working hours ends at this hour of the next day.
    static constexpr int TomorrowHour = 6;
    // No pause of ours ends further ahead (a week to the next working day, and a
    // margin for time zones): a kept end beyond it was not written by us.
    static constexpr UtcTicks MaxAhead = 9ull * 24 * 60 * TicksPerMinute;

    // The pause kept in state's file as of now: one whose end has passed, one that
    // cannot be read and one too far ahead are none. Never throws.
    Pause(ProgramState state, UtcTicks now);

    // Starts (or replaces) a pause at now and writes it. "Until tomorrow" ends at the
    // next start of the working hours, or, when they are off or have no day, at
    // TomorrowHour of the next day. Throws TarvelError when the file cannot be
    // written; the pause runs all the same.
    void Start(Length length, UtcTicks now, const LocalTime& localNow, const WorkingHours& hours,
               const LocalToUtc& toUtc);
    // The user resumes: true when a pause ran, which then ends and is written as
    // none (throwing as Start does).
    bool Resume();
    // Once a tick: true on the tick that finds a timed pause's end come, when the
    // pause is over. The file is left as it is: an end passed reads as none.
    bool Tick(UtcTicks now);

    bool Active() const { return kind_ != ProgramState::KeptPause::Kind::None; }
    bool UntilResumed() const { return kind_ == ProgramState::KeptPause::Kind::UntilResumed; }
    // The end of a timed pause, for the hint; none otherwise.
    std::optional<UtcTicks> End() const;

    // Where "until tomorrow" ends, in local time.
    static LocalTime TomorrowEnd(const LocalTime& localNow, const WorkingHours& hours);

private:
    void Write() const;

    ProgramState state_;
    ProgramState::KeptPause::Kind kind_ = ProgramState::KeptPause::Kind::None;
    UtcTicks until_ = 0;
};

// The system's clock and time zone, for the form.
Pause::UtcTicks SystemUtcNow();
LocalTime SystemLocalNow();
std::optional<Pause::UtcTicks> SystemLocalToUtc(const LocalTime& local);
std::optional<LocalTime> SystemUtcToLocal(Pause::UtcTicks utc);
