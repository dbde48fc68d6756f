// Ends a modal loop (a menu, a message box) that did not end by itself, so that a
// fault fails the test instead of hanging the test program.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "tests/support/TestSupport.h"

class Watchdog {
public:
    // After `timeoutMs`, calls `rescue` every 200 ms (from another thread) until Done().
    Watchdog(int timeoutMs, std::function<void()> rescue)
        : thread_([this, timeoutMs, rescue = std::move(rescue)] {
              if (test::WaitUntil([this] { return done_.load(); }, timeoutMs)) return;
              fired_ = true;
              while (!done_) {
                  rescue();
                  Sleep(200);
              }
          }) {}
    ~Watchdog() {
        Done();
        thread_.join();
    }
    void Done() { done_ = true; }
    bool Fired() const { return fired_; }

private:
    std::atomic<bool> done_{false};
    std::atomic<bool> fired_{false};
    std::thread thread_;
};
