#include "RestCycle.h"

#include <algorithm>
#include <climits>

int MinutesToSeconds(int minutes) {
    const long long seconds = static_cast<long long>(minutes) * 60;
    if (seconds > INT_MAX) return INT_MAX;
    if (seconds < INT_MIN) return INT_MIN;
    return static_cast<int>(seconds);
}

void RestCycle::StartWork(const Periods& periods) {
    phase_ = Phase::Work;
    restLeft_ = std::min(MinutesToSeconds(periods.restMinutes), MaxCount);
    workLeft_ = std::min(MinutesToSeconds(periods.workMinutes), MaxCount);
    canInterrupt_ = periods.canInterrupt;
    interruptAllowed_ = false;
    postponesLeft_ = PostponesPerPeriod;
}

void RestCycle::SettingsChanged(const Periods& periods) {
    if (phase_ != Phase::Work) return;
    restLeft_ = MinutesToSeconds(periods.restMinutes);
    canInterrupt_ = periods.canInterrupt;
}

RestCycle::Cue RestCycle::WorkTick() {
    if (phase_ != Phase::Work) return Cue::None;
    if (workLeft_ > 0) {
        --workLeft_;
        return workLeft_ == FirstWarning || workLeft_ == LastWarning ? Cue::Warn : Cue::None;
    }
    // The rest lasts what the work period's start (or the settings since) gave it.
    phase_ = Phase::Rest;
    interruptAllowed_ = canInterrupt_;
    return Cue::StartAlert;
}

RestCycle::Cue RestCycle::RestTick() {
    if (phase_ != Phase::Rest) return Cue::None;
    if (restLeft_ <= 0) {
        phase_ = Phase::RestOver;
        restFinished_ = true;
        return Cue::EndRest;
    }
    --restLeft_;
    return Cue::KeepAlert;
}

bool RestCycle::PostponeOffered() const {
    return phase_ == Phase::Work && workLeft_ > 0 && workLeft_ <= FirstWarning;
}

bool RestCycle::Postpone() {
    // The menu may have been opened before the rest began: check again now.
    if (!PostponeOffered() || postponesLeft_ <= 0) return false;
    --postponesLeft_;
    workLeft_ = PostponeSeconds;
    return true;
}

bool RestCycle::Activity() {
    if (!restFinished_) return false;
    restFinished_ = false;
    return true;
}

bool RestCycle::Interrupt() {
    if (!interruptAllowed_) return false;
    interruptAllowed_ = false;
    // After the rest is over the flag stays: the next activity starts work afresh.
    phase_ = Phase::Work;
    return true;
}

void RestCycle::AlertFailed() {
    if (phase_ == Phase::Rest) phase_ = Phase::RestOver;
    restFinished_ = true;
}
