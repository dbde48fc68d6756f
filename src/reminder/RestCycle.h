// The work and rest rules of Tarvel, without windows: ticks, activity and F4 go in,
// and each event answers what the main form must do. A test steps it second by
// second; the form wires it to its timers, hooks, tray icon and alert.
#pragma once

#include <string>

class RestCycle {
public:
    enum class Phase { Work, Rest, RestOver };

    // What the form must do after a tick.
    enum class Cue {
        None,
        Warn,        // show the warning balloon with the work time left
        StartAlert,  // the rest begins: still the tray, start the alert
        KeepAlert,   // a rest second passed: keep the alert going
        EndRest,     // the rest is over: stop counting, wait for activity
    };

    // What a work period starts from, read from the settings at its start.
    struct Periods {
        int workMinutes = 0;
        int restMinutes = 0;
        bool canInterrupt = false;
    };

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

    Cue WorkTick();
    Cue RestTick();
    // Keyboard or mouse activity; true when it starts the next work period.
    bool Activity();
    // F4; true when it ends the rest (or the wait after it) and starts work.
    bool Interrupt();
    // The alert could not run (music that cannot be played): the rest is over now.
    void AlertFailed();
    // "Postpone 5 minutes" is offered in the warning minutes of a work period.
    bool PostponeOffered() const;
    int PostponesLeft() const { return postponesLeft_; }
    // The work count goes back to five minutes, so both warnings come again; true
    // when it did (offered, and the period has postponements left).
    bool Postpone();
    // The form stops the cycle for good (the program ends): F4 does nothing.
    void Stop() { interruptAllowed_ = false; }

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
    Phase phase_ = Phase::Work;
    int workLeft_ = 0;
    int restLeft_ = 0;
    bool restFinished_ = false;
    bool interruptAllowed_ = false;
    bool canInterrupt_ = false;
    int postponesLeft_ = PostponesPerPeriod;
};

// Minutes as seconds, held within the integer range whatever the settings file says.
int MinutesToSeconds(int minutes);
