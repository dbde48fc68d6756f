// What the system tells about the user's presence: time asleep, time since the last
// input, the shell's notification state, the session's lock notifications. Behind
// one seam, so that tests can stand in for a machine that sleeps, a user who leaves
// and a presentation.
#pragma once

#include <windows.h>

#include <functional>

struct PresenceSource {
    // Milliseconds the machine has slept (or hibernated) since it started.
    std::function<ULONGLONG()> sleptMs;
    // Milliseconds since the last keyboard or mouse input of the session.
    std::function<ULONGLONG()> idleMs;
    // The shell's notification state (QUNS_*), or NoShellState when it cannot be
    // asked (which holds no rest, and leaves a line for a debugger).
    std::function<int()> notificationState;
    static constexpr int NoShellState = 0;  // below every QUNS_* value

    // The real system. In a test build the notification state comes from the file
    // named by the environment variable TARVEL_NOTIFICATION_STATE_FILE when it is set
    // (a number, read on every query): Wine's shell always answers "accepts
    // notifications", so the end-to-end tests stand in for a presentation that way.
    static PresenceSource System();
};

// Presentation mode, a full-screen Direct3D program or a busy full-screen state.
bool ShellHoldsAlerts(int notificationState);
// The same for a veil of our own that covers every monitor: while it shows, the shell
// may take it for a full-screen program (busy), so only a presentation or a Direct3D
// program holds it then.
bool ShellHoldsVeil(int notificationState, bool veilShows);

// The session's lock and connect notifications (WM_WTSSESSION_CHANGE) for a window,
// registered for the lifetime of this object.
class SessionNotification {
public:
    SessionNotification() = default;
    ~SessionNotification() { Unregister(); }
    SessionNotification(const SessionNotification&) = delete;
    SessionNotification& operator=(const SessionNotification&) = delete;

    bool Register(HWND window);
    void Unregister();
    bool Registered() const { return window_ != nullptr; }

private:
    HWND window_ = nullptr;
};

// For WM_WTSSESSION_CHANGE: whether the event takes the user away (lock,
// disconnect) or brings them back (unlock, connect); other events change nothing.
enum class SessionEvent { Away, Back, Other };
SessionEvent ClassifySessionChange(WPARAM change);
