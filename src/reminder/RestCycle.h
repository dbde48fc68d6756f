// The work and rest rules of Tarvel, without windows: ticks, activity, F4 and the
// session's comings and goings go in, and each event answers what the main form
// must do. A test steps it second by second; the form wires it to its timers, hooks,
// tray icon and alert, and measures for it what the user and the machine did.
#pragma once

class RestCycle {
public:
    enum class Phase { Work, Rest, RestOver };

    // What the form must do after an event.
    enum class Cue {
        None,
        Warn,                // show the warning balloon with the work time left
        StartAlert,          // the rest begins: still the tray, start the alert
        KeepAlert,           // a rest second passed: keep the alert going
        EndRest,             // the rest is over: stop counting, wait for activity
        StopAlert,           // the session went away during the rest: stop the alert
        ResumeAlert,         // the session is back and the rest still runs: alert again
        StartWork,           // activity after the rest: the next work period begins
        StartWorkAfterAway,  // the same, the time away having counted as the rest
    };

    // What a work period starts from, read from the settings at its start.
    struct Periods {
        int workMinutes = 0;
        int restMinutes = 0;
        bool canInterrupt = false;
        bool awayCountsAsRest = false;
        bool holdForPresentations = false;
        bool holdForMeetings = false;
    };

    // What the form saw of the user and the machine since the last tick.
    struct Presence {
        int idleSeconds = 0;     // since the last keyboard or mouse input
        int sleptSeconds = 0;    // the machine slept (or hibernated) this long
        bool shellBusy = false;  // presentation, full-screen Direct3D or busy; asked
                                 // only while ShellStateWanted()
        bool inCall = false;     // a program uses the camera or the microphone; asked
                                 // only while CallStateWanted()
    };

    // What a due rest waits for.
    enum class Hold { None, Presentation, Call };

    // The most a count may hold: 23:59:59.
    static constexpr int MaxCount = 86399;
    // The warnings fall on these counts of the work period.
    static constexpr int FirstWarning = 120;
    static constexpr int LastWarning = 60;
    static constexpr int PostponeSeconds = 5 * 60;
    static constexpr int PostponesPerPeriod = 2;

    // A work period begins (at start-up, after activity once the rest is over, after
    // F4): both counts set, each held to a day; F4 not allowed. The rest-over flag
    // stays as it is.
    void StartWork(const Periods& periods);
    // The settings changed while work runs: the coming rest takes the new period
    // (not held to a day), the running work count is left alone.
    void SettingsChanged(const Periods& periods);

    Cue WorkTick(const Presence& presence);
    Cue RestTick(const Presence& presence);
    // Ticks with the user present.
    Cue WorkTick();
    Cue RestTick();
    // Keyboard or mouse activity: StartWork, StartWorkAfterAway or None.
    Cue Activity();
    // F4; true when it ends the rest (or the wait after it) and starts work.
    bool Interrupt();
    // The alert could not run (music that cannot be played): the rest is over now.
    void AlertFailed();
    // The session was locked or disconnected (away), or unlocked or connected again.
    Cue SessionChanged(bool away);
    // The form stops the cycle for good (the program ends): F4 does nothing.
    void Stop() { interruptAllowed_ = false; }

    // "Postpone 5 minutes" is offered in the warning minutes of a work period.
    bool PostponeOffered() const;
    int PostponesLeft() const { return postponesLeft_; }
    // The work count goes back to five minutes, so both warnings come again; true
    // when it did (offered, and the period has postponements left).
    bool Postpone();

    // The shell's state matters only while a warning or the rest is near; so does
    // whether a call is going on.
    bool ShellStateWanted() const;
    bool CallStateWanted() const;
    // A due rest waits for the presentation, the full-screen program or the call to
    // end; HeldFor() says which (a presentation first when both hold it).
    bool RestHeld() const { return held_ != Hold::None; }
    Hold HeldFor() const { return held_; }
    // The time away has counted as the rest; the next activity starts work afresh.
    bool AwayCounted() const { return awayCounted_; }
    // What kept the user away, the strongest seen in the absence running.
    enum class AwayCause { Idle, Lock, Sleep };
    // The absence running (or, until the next work period, the one that counted) and why.
    long long Absence() const { return absence_; }
    AwayCause AbsenceCause() const { return absenceCause_; }
    // No short break now: the warning minutes, a rest that waits, runs or is over,
    // or time away that has counted as the rest.
    bool RestNear() const {
        return phase_ != Phase::Work || awayCounted_ || workLeft_ <= FirstWarning;
    }

    Phase CurrentPhase() const { return phase_; }
    int WorkLeft() const { return workLeft_; }
    int RestLeft() const { return restLeft_; }
    bool RestFinished() const { return restFinished_; }
    bool InterruptAllowed() const { return interruptAllowed_; }
    // On a KeepAlert: the monitor goes off again now (every ten seconds of the rest).
    bool MonitorOffDue() const { return restLeft_ % 10 == 0; }

    // Tests start a rest part-way through.
    void SetRestLeftForTests(int seconds) { restLeft_ = seconds; }

private:
    bool AwayRules() const { return awayCountsAsRest_; }
    // A warning or the rest is near: what holds them is worth asking.
    bool HoldsMatter() const;
    void TakePeriods(const Periods& periods);
    // Follows the current absence; once it lasts the coming rest, it counts as one.
    void TrackAbsence(const Presence& presence);

    Phase phase_ = Phase::Work;
    int workLeft_ = 0;
    int restLeft_ = 0;
    bool restFinished_ = false;
    bool interruptAllowed_ = false;
    bool canInterrupt_ = false;
    bool awayCountsAsRest_ = false;
    bool holdForPresentations_ = false;
    bool holdForMeetings_ = false;
    int postponesLeft_ = PostponesPerPeriod;
    bool locked_ = false;
    long long absence_ = 0;  // seconds of the absence running now
    AwayCause absenceCause_ = AwayCause::Idle;
    bool awayCounted_ = false;
    Hold held_ = Hold::None;
    bool alertStopped_ = false;
};

// Minutes as seconds, held within the integer range whatever the settings file says.
int MinutesToSeconds(int minutes);

// The absence running now, one tick on: a lock counts each tick and the time asleep,
// sleep goes on from the absence before it, else it is the idle time.
long long AbsenceAfterTick(long long absence, const RestCycle::Presence& presence, bool locked);
