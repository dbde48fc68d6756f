// The rules of the short breaks between the rests, without windows: every so many
// minutes of work the eyes look into the distance for some seconds, shown by a veil
// that never takes the keyboard. The main form gives it each work tick (after the
// rest cycle's own), keyboard and mouse activity, clicks on the veil, the session's
// comings and goings and the tray's "skip the next one"; each answers what the form
// must do with the veil.
#pragma once

#include "reminder/RestCycle.h"

class MicroBreaks {
public:
    // What the form must do after an event.
    enum class Cue {
        None,
        ShowVeil,    // a short break begins: show the veil with SecondsLeft()
        UpdateVeil,  // the veil's seconds changed: show SecondsLeft()
        EndVeil,     // take the veil down, its seconds not had (skipped, given up, held
                     // back or locked away): no sound
        VeilDone,    // the eyes had their seconds: take the veil down, the sound if wanted
    };

    // Read from the settings; the counts are held to the ranges below.
    struct Periods {
        bool on = false;
        int intervalMinutes = 0;
        int lengthSeconds = 0;
        bool holdForMeetings = false;  // a call drops a due one and ends the veil
    };

    static constexpr int MinIntervalSeconds = 60;
    static constexpr int MinLengthSeconds = 5;
    static constexpr int MaxLengthSeconds = 600;
    // A veil the user keeps typing through gives up after this many times its length.
    static constexpr int GiveUpAfterLengths = 3;
    // SecondsToNext() when none is on the way.
    static constexpr int NoneComing = -1;

    // Periods that differ from the current ones restart the count (and end a veil
    // that shows); the same periods change nothing (the call setting alone restarts
    // nothing). Turned off, everything stops.
    Cue SettingsChanged(const Periods& periods);

    // A work tick, after the rest cycle's own on the same tick (also the one that
    // starts the alert): what the form measured, and the rest cycle as it now is.
    Cue WorkTick(const RestCycle::Presence& presence, const RestCycle& rest);
    // Keyboard or mouse activity: the veil's seconds start again.
    Cue Activity();
    // A click on the veil: the user's "not now".
    Cue Click();
    // The tray's "Skip the next short break": the veil that shows ends, or else the
    // next one to fall due does not show and counts as had. A long rest forgets it.
    Cue SkipNext();
    // The session was locked or disconnected (away), or unlocked or connected again.
    Cue SessionChanged(bool away);

    // The shell must be asked before the next tick: a short break falls due on it,
    // waits to show, or shows (a presentation or full-screen program always holds it,
    // whatever the rest's setting says).
    bool ShellStateWanted() const;
    // The same for whether a call is going on, while calls hold short breaks.
    bool CallStateWanted() const { return holdForMeetings_ && ShellStateWanted(); }

    bool On() const { return on_; }
    bool VeilShowing() const { return showing_; }
    int SecondsLeft() const { return left_; }
    bool SkipPending() const { return skip_; }
    // As of the last tick: NoneComing when off or while the rest holds short breaks
    // back, 0 while one is due or shows; a pending skip adds an interval.
    int SecondsToNext() const;

    int IntervalSeconds() const { return interval_; }
    int LengthSeconds() const { return length_; }

private:
    // The next one comes an interval from now.
    void Restart();
    Cue EndShowing(Cue cue);
    Cue VeilTick(const RestCycle::Presence& presence);
    // A presentation, a full-screen program or (when it counts) a call.
    bool HeldBack(const RestCycle::Presence& presence) const {
        return presence.shellBusy || (holdForMeetings_ && presence.inCall);
    }

    bool on_ = false;
    bool holdForMeetings_ = false;
    int interval_ = 0;
    int length_ = 0;
    int untilDue_ = 0;  // work seconds to the next one; 0: due, waiting for the unlock
    bool showing_ = false;
    int left_ = 0;      // the veil's seconds
    int shownFor_ = 0;  // seconds since the veil showed
    bool inputSeen_ = false;
    bool skip_ = false;
    bool locked_ = false;
    bool restNear_ = false;
    long long absence_ = 0;
};
