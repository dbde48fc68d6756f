// A timer that calls its handler once per interval and loses no interval.
//
// WM_TIMER is generated only when the queue is empty and coalesces while the thread
// is busy, so the message only says "look at the clock": the ticks that fell due
// since the last one are counted from a clock that stands still while the machine
// sleeps, and delivered one handler call each. A handler may wait in a nested message
// loop; further ticks of the same timer are delivered from there.
//
// A timer belongs to the thread that creates it: its messages go to a hidden window
// of that thread, which must run a message loop.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/Component.h"

class Timer : public Component {
public:
    // Enabled at construction: the first tick comes one interval later.
    Timer(Component* owner, std::wstring name, UINT intervalMs, bool enabled,
          std::function<void()> onTimer = {});
    ~Timer() override;

    bool Enabled() const { return enabled_; }
    // Enabling a disabled timer starts counting afresh; enabling an enabled one does nothing.
    void SetEnabled(bool enabled);
    UINT Interval() const { return interval_; }
    // A new interval restarts the count; an interval of 0 never ticks.
    void SetInterval(UINT intervalMs);
    void SetOnTimer(std::function<void()> onTimer) { onTimer_ = std::move(onTimer); }

    // Runs the handler once for every interval completed since the last tick, checking
    // before each call that the timer is still enabled. The hidden window calls it on
    // WM_TIMER; tests with a stepped clock call it directly. Errors raised by the
    // handler are reported by the application's error box and end only that tick.
    void DeliverDueTicks();

    // Milliseconds on a clock that does not advance while the machine sleeps.
    using Clock = ULONGLONG (*)();
    static ULONGLONG Now();
    // Replaces the clock for tests; nullptr restores the real one.
    static void SetClockForTests(Clock clock);

private:
    class Host;
    void Restart();
    void Schedule();

    Host* host_;
    UINT_PTR id_;
    UINT interval_;
    bool enabled_;
    ULONGLONG start_ = 0;      // when counting began
    ULONGLONG delivered_ = 0;  // ticks handed out since then
    std::function<void()> onTimer_;
    // Lets a tick loop notice that a handler destroyed its timer.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
