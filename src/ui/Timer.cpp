#include "ui/Timer.h"

#include <algorithm>
#include <map>

#include "base/Errors.h"
#include "base/Window.h"
#include "ui/Application.h"

namespace {

ULONGLONG RealClock() {
    ULONGLONG hundredNs = 0;
    QueryUnbiasedInterruptTime(&hundredNs);
    return hundredNs / 10000;
}

Timer::Clock currentClock = RealClock;

}  // namespace

// One hidden message-only window per thread receives the WM_TIMER messages of that
// thread's timers and hands them on by timer id. It exists while the thread has timers.
class Timer::Host : public Window {
public:
    static Host* ForThisThread() {
        if (!current) current = new Host();
        return current;
    }

    UINT_PTR Add(Timer* timer) {
        UINT_PTR id = nextId_++;
        timers_[id] = timer;
        return id;
    }

    void Remove(UINT_PTR id) {
        Stop(id);
        timers_.erase(id);
        if (timers_.empty() && current == this && GetCurrentThreadId() == threadId_) {
            current = nullptr;
            delete this;
        }
    }

    void Start(UINT_PTR id, UINT periodMs) {
        if (Handle()) SetTimer(Handle(), id, periodMs, nullptr);
    }

    void Stop(UINT_PTR id) {
        if (Handle()) KillTimer(Handle(), id);
    }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_TIMER) return DefaultHandling(message, wParam, lParam);
        auto found = timers_.find(static_cast<UINT_PTR>(wParam));
        if (found == timers_.end()) {
            KillTimer(Handle(), wParam);
            return 0;
        }
        // Nothing of this object may be touched after this call: a handler may have
        // destroyed the thread's last timer, and with it this host.
        found->second->DeliverDueTicks();
        return 0;
    }

private:
    Host() : threadId_(GetCurrentThreadId()) {
        RegisterWindowClass(L"TarvelTimerHost");
        // Without it no timer of this thread would ever tick.
        ThrowLastErrorIf(!CreateHandle(L"TarvelTimerHost", L"", 0, 0, 0, 0, 0, 0, HWND_MESSAGE),
                         L"Cannot create the timers' window");
    }

    static thread_local Host* current;
    DWORD threadId_;
    UINT_PTR nextId_ = 1;
    std::map<UINT_PTR, Timer*> timers_;
};

thread_local Timer::Host* Timer::Host::current = nullptr;

Timer::Timer(Component* owner, std::wstring name, UINT intervalMs, bool enabled,
             std::function<void()> onTimer)
    : Component(owner, std::move(name), ComponentKind::Timer),
      host_(Host::ForThisThread()),
      id_(host_->Add(this)),
      interval_(intervalMs),
      enabled_(enabled),
      onTimer_(std::move(onTimer)) {
    if (enabled_) Restart();
}

Timer::~Timer() {
    *alive_ = false;
    host_->Remove(id_);
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled_) {
        Restart();
    } else {
        host_->Stop(id_);
    }
}

void Timer::SetInterval(UINT intervalMs) {
    if (intervalMs == interval_) return;
    interval_ = intervalMs;
    if (enabled_) Restart();
}

void Timer::DeliverDueTicks() {
    std::shared_ptr<bool> alive = alive_;
    while (enabled_ && interval_ > 0) {
        ULONGLONG now = Now();
        ULONGLONG due = now > start_ ? (now - start_) / interval_ : 0;
        if (delivered_ >= due) break;
        // Counted before the call: a nested message loop inside the handler delivers
        // the following ticks, not this one again.
        ++delivered_;
        Schedule();
        if (onTimer_) {
            auto handler = onTimer_;
            Application::Instance().Guard(handler);
            if (!*alive) return;
        }
    }
    Schedule();
}

ULONGLONG Timer::Now() { return currentClock(); }

void Timer::SetClockForTests(Clock testClock) { currentClock = testClock ? testClock : RealClock; }

void Timer::Restart() {
    start_ = Now();
    delivered_ = 0;
    Schedule();
}

// Asks for the next WM_TIMER when the next tick falls due. The message may come
// early or late; DeliverDueTicks counts from the clock either way.
void Timer::Schedule() {
    if (!enabled_ || interval_ == 0) {
        host_->Stop(id_);
        return;
    }
    ULONGLONG now = Now();
    ULONGLONG next = start_ + (delivered_ + 1) * interval_;
    ULONGLONG wait = next > now ? next - now : 0;
    UINT period = static_cast<UINT>(std::min<ULONGLONG>(wait, interval_));
    host_->Start(id_, std::max<UINT>(period, USER_TIMER_MINIMUM));
}
