#include "reminder/RestCycle.h"

#include <algorithm>
#include <climits>

int MinutesToSeconds(int minutes) {
    const long long seconds = static_cast<long long>(minutes) * 60;
    if (seconds > INT_MAX) return INT_MAX;
    if (seconds < INT_MIN) return INT_MIN;
    return static_cast<int>(seconds);
}

void RestCycle::TakePeriods(const Periods& periods) {
    canInterrupt_ = periods.canInterrupt;
    awayCountsAsRest_ = periods.awayCountsAsRest;
    holdForPresentations_ = periods.holdForPresentations;
    holdForMeetings_ = periods.holdForMeetings;
}

void RestCycle::StartWork(const Periods& periods) {
    phase_ = Phase::Work;
    restLeft_ = std::min(MinutesToSeconds(periods.restMinutes), MaxCount);
    workLeft_ = std::min(MinutesToSeconds(periods.workMinutes), MaxCount);
    TakePeriods(periods);
    interruptAllowed_ = false;
    postponesLeft_ = PostponesPerPeriod;
    absence_ = 0;
    absenceCause_ = AwayCause::Idle;
    awayCounted_ = false;
    held_ = Hold::None;
    alertStopped_ = false;
}

void RestCycle::SettingsChanged(const Periods& periods) {
    if (phase_ != Phase::Work) return;
    restLeft_ = MinutesToSeconds(periods.restMinutes);
    TakePeriods(periods);
}

long long AbsenceAfterTick(long long absence, const RestCycle::Presence& presence, bool locked) {
    const long long slept = std::max(presence.sleptSeconds, 0);
    const long long idle = std::max(presence.idleSeconds, 0);
    if (locked) return absence + 1 + slept;
    // Sleep goes on from whatever absence came before it; the key that woke the
    // machine may already count as input.
    if (slept > 0) return std::max(absence + slept, idle);
    return idle;
}

void RestCycle::TrackAbsence(const Presence& presence) {
    const long long before = absence_;
    absence_ = AbsenceAfterTick(absence_, presence, locked_);
    // An absence begins from none; the one that counted keeps its cause. Sleep says
    // more than a lock, a lock more than idleness.
    if (before == 0 && !awayCounted_) absenceCause_ = AwayCause::Idle;
    if (locked_ && absenceCause_ == AwayCause::Idle) absenceCause_ = AwayCause::Lock;
    if (presence.sleptSeconds > 0) absenceCause_ = AwayCause::Sleep;
    // A rest of no length has nothing to be counted against.
    if (restLeft_ > 0 && absence_ >= restLeft_) awayCounted_ = true;
}

RestCycle::Cue RestCycle::WorkTick(const Presence& presence) {
    if (phase_ != Phase::Work) return Cue::None;
    if (AwayRules()) {
        TrackAbsence(presence);
        if (awayCounted_) return Cue::None;
    }
    // A call holds them as a presentation does, whatever the other setting says.
    const Hold hold = holdForPresentations_ && presence.shellBusy ? Hold::Presentation
                      : holdForMeetings_ && presence.inCall       ? Hold::Call
                                                                  : Hold::None;
    if (workLeft_ > 0) {
        --workLeft_;
        // A warning held back is not shown later.
        if (hold != Hold::None) return Cue::None;
        return workLeft_ == FirstWarning || workLeft_ == LastWarning ? Cue::Warn : Cue::None;
    }
    held_ = hold;
    if (hold != Hold::None) return Cue::None;
    // No alert in an empty room: the rest waits for the unlock.
    if (AwayRules() && locked_) return Cue::None;
    // The rest lasts what the work period's start (or the settings since) gave it.
    phase_ = Phase::Rest;
    interruptAllowed_ = canInterrupt_;
    return Cue::StartAlert;
}

RestCycle::Cue RestCycle::WorkTick() { return WorkTick(Presence{}); }
RestCycle::Cue RestCycle::RestTick() { return RestTick(Presence{}); }

RestCycle::Cue RestCycle::RestTick(const Presence& presence) {
    if (phase_ != Phase::Rest) return Cue::None;
    // Time asleep during the rest is rest too.
    if (AwayRules() && presence.sleptSeconds > 0 && restLeft_ > 0)
        restLeft_ = std::max(restLeft_ - presence.sleptSeconds, 0);
    if (restLeft_ <= 0) {
        phase_ = Phase::RestOver;
        restFinished_ = true;
        alertStopped_ = false;
        return Cue::EndRest;
    }
    --restLeft_;
    if (alertStopped_) {
        if (locked_) return Cue::None;
        alertStopped_ = false;
        return Cue::ResumeAlert;
    }
    return Cue::KeepAlert;
}

RestCycle::Cue RestCycle::Activity() {
    if (!restFinished_ && !awayCounted_) return Cue::None;
    const bool away = awayCounted_;
    restFinished_ = false;
    awayCounted_ = false;
    return away ? Cue::StartWorkAfterAway : Cue::StartWork;
}

bool RestCycle::Interrupt() {
    if (!interruptAllowed_) return false;
    interruptAllowed_ = false;
    alertStopped_ = false;
    // After the rest is over the flag stays: the next activity starts work afresh.
    phase_ = Phase::Work;
    return true;
}

void RestCycle::AlertFailed() {
    if (phase_ == Phase::Rest) phase_ = Phase::RestOver;
    restFinished_ = true;
}

RestCycle::Cue RestCycle::SessionChanged(bool away) {
    const bool wasLocked = locked_;
    locked_ = away;
    if (!AwayRules() || away == wasLocked) return Cue::None;
    if (away && phase_ == Phase::Rest && !alertStopped_) {
        alertStopped_ = true;
        return Cue::StopAlert;
    }
    return Cue::None;
}

bool RestCycle::PostponeOffered() const {
    return phase_ == Phase::Work && !awayCounted_ && workLeft_ > 0 && workLeft_ <= FirstWarning;
}

bool RestCycle::Postpone() {
    // The menu may have been opened before the rest began: check again now.
    if (!PostponeOffered() || postponesLeft_ <= 0) return false;
    --postponesLeft_;
    workLeft_ = PostponeSeconds;
    return true;
}

bool RestCycle::HoldsMatter() const {
    return phase_ == Phase::Work && !awayCounted_ && workLeft_ <= FirstWarning + 1;
}

bool RestCycle::ShellStateWanted() const { return holdForPresentations_ && HoldsMatter(); }

bool RestCycle::CallStateWanted() const { return holdForMeetings_ && HoldsMatter(); }
