#include "reminder/MicroBreaks.h"

#include <algorithm>

MicroBreaks::Cue MicroBreaks::SettingsChanged(const Periods& periods) {
    const int interval = std::clamp(MinutesToSeconds(periods.intervalMinutes), MinIntervalSeconds,
                                    RestCycle::MaxCount);
    const int length = std::clamp(periods.lengthSeconds, MinLengthSeconds, MaxLengthSeconds);
    holdForMeetings_ = periods.holdForMeetings;
    if (periods.on == on_ && (!on_ || (interval == interval_ && length == length_)))
        return Cue::None;
    const Cue cue = showing_ ? Cue::EndVeil : Cue::None;
    on_ = periods.on;
    interval_ = interval;
    length_ = length;
    showing_ = false;
    left_ = 0;
    if (!on_) skip_ = false;
    Restart();
    return cue;
}

void MicroBreaks::Restart() {
    untilDue_ = interval_;
    showing_ = false;
}

MicroBreaks::Cue MicroBreaks::EndShowing(Cue cue) {
    Restart();
    return cue;
}

MicroBreaks::Cue MicroBreaks::WorkTick(const RestCycle::Presence& presence, const RestCycle& rest) {
    if (!on_) return Cue::None;
    absence_ = AbsenceAfterTick(absence_, presence, locked_);
    restNear_ = rest.RestNear();
    // The skip was asked for the work before the rest.
    if (rest.CurrentPhase() != RestCycle::Phase::Work || rest.AwayCounted()) skip_ = false;
    if (showing_) return VeilTick(presence);
    // The rest restarts the count: one that would fall in its time is not had later.
    if (restNear_) {
        Restart();
        return Cue::None;
    }
    // An absence as long as the break is one, for as long as it lasts.
    if (absence_ >= length_) {
        Restart();
        return Cue::None;
    }
    if (untilDue_ > 0) --untilDue_;
    if (untilDue_ > 0) return Cue::None;
    if (skip_) {
        skip_ = false;
        Restart();
        return Cue::None;
    }
    // No veil in an empty room: it waits for the unlock, the lock counting meanwhile.
    if (locked_) return Cue::None;
    // Held back by a presentation or a call, it is dropped, not kept for later.
    if (HeldBack(presence)) {
        Restart();
        return Cue::None;
    }
    showing_ = true;
    left_ = length_;
    shownFor_ = 0;
    inputSeen_ = false;
    return Cue::ShowVeil;
}

MicroBreaks::Cue MicroBreaks::VeilTick(const RestCycle::Presence& presence) {
    if (restNear_ || HeldBack(presence)) return EndShowing(Cue::EndVeil);
    const int slept = std::max(presence.sleptSeconds, 0);
    const int before = left_;
    // Time asleep is time without input.
    left_ = std::max(left_ - slept, 0);
    if (left_ == 0) return EndShowing(Cue::VeilDone);
    // The hooks, or input the hooks did not see within the last second.
    const bool input = inputSeen_ || presence.idleSeconds <= 0;
    inputSeen_ = false;
    if (input)
        left_ = length_;
    else
        --left_;
    if (left_ == 0) return EndShowing(Cue::VeilDone);
    shownFor_ += 1 + slept;
    if (shownFor_ >= GiveUpAfterLengths * length_) return EndShowing(Cue::EndVeil);
    return left_ != before ? Cue::UpdateVeil : Cue::None;
}

MicroBreaks::Cue MicroBreaks::Activity() {
    if (!showing_) return Cue::None;
    inputSeen_ = true;
    if (left_ == length_) return Cue::None;
    left_ = length_;
    return Cue::UpdateVeil;
}

MicroBreaks::Cue MicroBreaks::Click() {
    if (!showing_) return Cue::None;
    return EndShowing(Cue::EndVeil);
}

MicroBreaks::Cue MicroBreaks::SkipNext() {
    if (!on_) return Cue::None;
    if (showing_) return EndShowing(Cue::EndVeil);
    skip_ = true;
    return Cue::None;
}

MicroBreaks::Cue MicroBreaks::SessionChanged(bool away) {
    locked_ = away;
    if (!away || !showing_) return Cue::None;
    // Due again: the lock counts as the break once it lasts its length, a shorter
    // one brings the veil back at the unlock.
    showing_ = false;
    untilDue_ = 0;
    return Cue::EndVeil;
}

bool MicroBreaks::ShellStateWanted() const {
    if (!on_ || restNear_) return false;
    return showing_ || (!skip_ && !locked_ && untilDue_ <= 1);
}

int MicroBreaks::SecondsToNext() const {
    if (!on_ || restNear_) return NoneComing;
    if (showing_) return 0;
    return untilDue_ + (skip_ ? interval_ : 0);
}
