#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <variant>

#include "tests/support/TestSupport.h"
#include "tests/ui/Watchdog.h"
#include "ui/Component.h"
#include "ui/Timer.h"

namespace {

// Handles what is waiting now, once: one pass of a message loop that was blocked.
void DrainOnce() {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 3000, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Keeps the thread from its message loop until `ms` have passed on the timer's clock.
void BusyFor(ULONGLONG since, ULONGLONG ms) {
    Sleep(static_cast<DWORD>(ms));
    while (Timer::Now() < since + ms) Sleep(10);
}

TEST(TimerRealClock, BusyThreadGetsEveryTickAsSoonAsItRunsAgain) {
    Component form(nullptr, L"MainForm", ComponentKind::Form);
    int counted = 0, stopping = 0;
    Timer counting(&form, L"WorkTimer", 1000, false, [&] { ++counted; });
    Timer stopper(&form, L"RestTimer", 1000, false, nullptr);
    stopper.SetOnTimer([&] {
        if (++stopping == 2) stopper.SetEnabled(false);
    });

    const ULONGLONG before = Timer::Now();
    counting.SetEnabled(true);
    stopper.SetEnabled(true);
    const ULONGLONG enabled = Timer::Now();
    BusyFor(enabled, 5000);
    DrainOnce();

    // One pass of the loop delivers all five, one call each, and no tick ahead of time.
    EXPECT_GE(counted, 5);
    EXPECT_LE(static_cast<ULONGLONG>(counted), (Timer::Now() - before) / 1000);
    // Disabled inside its second tick: the rest of the catch-up is dropped.
    EXPECT_EQ(stopping, 2);
    EXPECT_FALSE(stopper.Enabled());
}

TEST(TimerRealClock, TicksOnTheThreadThatCreatedIt) {
    DWORD tickThread = 0;
    int ticks = 0;
    bool reached = false;
    std::thread worker([&] {
        Timer timer(nullptr, L"WorkerTimer", 50, true, [&] {
            tickThread = GetCurrentThreadId();
            ++ticks;
        });
        reached = test::PumpUntil([&] { return ticks >= 3; }, 10000);
        tickThread = tickThread == GetCurrentThreadId() ? tickThread : 0;
    });
    worker.join();
    EXPECT_TRUE(reached);
    EXPECT_NE(tickThread, 0u);
}

TEST(TimerRealClock, TicksGoOnWhileAHandlerShowsAModalBox) {
    int ticks = 0;
    int ticksInsideBox = 0;
    bool inBox = false;
    Timer timer(nullptr, L"RestTimer", 100, true, nullptr);
    timer.SetOnTimer([&] {
        ++ticks;
        if (inBox) {
            if (++ticksInsideBox == 3)
                if (HWND box = FindWindowW(L"#32770", L"TimerTestBox"))
                    PostMessageW(box, WM_COMMAND, IDOK, 0);
            return;
        }
        if (ticks == 1) {
            inBox = true;
            MessageBoxW(nullptr, L"waiting", L"TimerTestBox", MB_OK);
            inBox = false;
            timer.SetEnabled(false);
        }
    });
    Watchdog watchdog(20000, [] {
        if (HWND box = FindWindowW(L"#32770", L"TimerTestBox"))
            PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    test::PumpUntil([&] { return !timer.Enabled(); }, 30000);
    watchdog.Done();
    EXPECT_FALSE(watchdog.Fired()) << "no tick reached the handler while its box was open";
    EXPECT_GE(ticksInsideBox, 3);
}

// ---- Stepped clock ------------------------------------------------------------------

std::atomic<ULONGLONG> fakeNow{0};
ULONGLONG FakeClock() { return fakeNow.load(); }

class SteppedTimer : public ::testing::Test {
protected:
    void SetUp() override {
        fakeNow = 100000;
        Timer::SetClockForTests(FakeClock);
    }
    void TearDown() override { Timer::SetClockForTests(nullptr); }
    static void SetClock(ULONGLONG ms) { fakeNow = 100000 + ms; }

    // One component a line, as in the component table.
    // clang-format off
    Component form{nullptr, L"MainForm", ComponentKind::Form};
    // clang-format on
};

struct At {
    ULONGLONG ms;
    int expectedTicks;  // in total, after the due ticks have been delivered
};
struct Enable {
    bool on;
};
struct Interval {
    UINT ms;
};
using Step = std::variant<At, Enable, Interval>;

struct Scenario {
    const char* name;
    UINT interval;
    bool enabled;
    std::vector<Step> steps;
};

TEST_F(SteppedTimer, CountsIntervalsFromWhenItWasEnabled) {
    const Scenario scenarios[] = {
        {"one per interval, late ones at once",
         1000,
         true,
         {At{999, 0}, At{1000, 1}, At{1001, 1}, At{3500, 3}, At{3999, 3}, At{4000, 4}}},
        {"created disabled: nothing until enabled, then one interval later",
         1000,
         false,
         {At{5000, 0}, Enable{true}, At{5999, 0}, At{6000, 1}}},
        {"re-enabling restarts the count",
         1000,
         true,
         {At{2500, 2}, Enable{false}, At{3000, 2}, Enable{true}, At{3999, 2}, At{4000, 3},
          At{5000, 4}}},
        {"ticks that fell due while disabled are not delivered",
         1000,
         true,
         {At{1500, 1}, Enable{false}, At{9000, 1}, Enable{true}, At{9000, 1}, At{10000, 2}}},
        {"enabling an enabled timer changes nothing",
         1000,
         true,
         {At{700, 0}, Enable{true}, At{1000, 1}}},
        {"a new interval restarts the count",
         1000,
         true,
         {At{1500, 1}, Interval{500}, At{1999, 1}, At{2000, 2}, At{3000, 4}}},
        {"the same interval again changes nothing",
         1000,
         true,
         {At{1500, 1}, Interval{1000}, At{2000, 2}}},
        {"interval 0 never ticks", 0, true, {At{1000, 0}, At{100000, 0}}},
        {"clock running backwards delivers nothing",
         1000,
         true,
         {At{2000, 2}, At{500, 2}, At{2999, 2}, At{3000, 3}}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        SetClock(0);
        int ticks = 0;
        Timer timer(&form, L"WorkTimer", s.interval, s.enabled, [&] { ++ticks; });
        for (const Step& step : s.steps) {
            if (auto* at = std::get_if<At>(&step)) {
                SetClock(at->ms);
                timer.DeliverDueTicks();
                EXPECT_EQ(ticks, at->expectedTicks) << "at " << at->ms;
            } else if (auto* enable = std::get_if<Enable>(&step)) {
                timer.SetEnabled(enable->on);
            } else if (auto* interval = std::get_if<Interval>(&step)) {
                timer.SetInterval(interval->ms);
            }
        }
    }
}

TEST_F(SteppedTimer, DisablingInsideATickEndsTheCatchUp) {
    int ticks = 0;
    Timer timer(&form, L"RestTimer", 1000, true, nullptr);
    timer.SetOnTimer([&] {
        if (++ticks == 2) timer.SetEnabled(false);
    });
    SetClock(5500);
    timer.DeliverDueTicks();
    EXPECT_EQ(ticks, 2);
    SetClock(20000);
    timer.DeliverDueTicks();
    EXPECT_EQ(ticks, 2);
}

TEST_F(SteppedTimer, ReEnablingInsideATickStartsAFreshCount) {
    int ticks = 0;
    Timer timer(&form, L"WorkTimer", 1000, true, nullptr);
    timer.SetOnTimer([&] {
        if (++ticks == 1) {
            timer.SetEnabled(false);
            timer.SetEnabled(true);
        }
    });
    SetClock(3500);
    timer.DeliverDueTicks();
    EXPECT_EQ(ticks, 1);
    SetClock(4499);
    timer.DeliverDueTicks();
    EXPECT_EQ(ticks, 1);
    SetClock(4500);
    timer.DeliverDueTicks();
    EXPECT_EQ(ticks, 2);
}

TEST_F(SteppedTimer, HandlerMayDestroyItsTimerDuringACatchUp) {
    int ticks = 0;
    auto timer = std::make_unique<Timer>(&form, L"TimerCheck", 1000, true, nullptr);
    Timer* raw = timer.get();
    timer->SetOnTimer([&] {
        ++ticks;
        timer.reset();
    });
    SetClock(5000);
    raw->DeliverDueTicks();
    EXPECT_EQ(ticks, 1);
}

TEST_F(SteppedTimer, MessagesReachEachTimerOfTheThread) {
    int work = 0, check = 0;
    Timer workTimer(&form, L"WorkTimer", 1000, true, [&] { ++work; });
    Timer timerCheck(&form, L"TimerCheck", 500, true, [&] { ++check; });
    SetClock(3000);
    ASSERT_TRUE(test::PumpUntil([&] { return work >= 3 && check >= 6; }, 10000));
    EXPECT_EQ(work, 3);
    EXPECT_EQ(check, 6);
}

TEST_F(SteppedTimer, TicksComeWhileAHandlerWaitsInANestedLoop) {
    int ticks = 0, depth = 0, deepest = 0;
    bool nestedReached = false;
    Timer timer(&form, L"RestTimer", 1000, true, nullptr);
    timer.SetOnTimer([&] {
        ++ticks;
        ++depth;
        deepest = std::max(deepest, depth);
        if (ticks == 1) {
            // A sliced wait, as while a screen saver runs: three more intervals pass.
            SetClock(4000);
            nestedReached = test::PumpUntil([&] { return ticks >= 4; }, 10000);
        }
        --depth;
    });
    SetClock(1000);
    timer.DeliverDueTicks();
    EXPECT_TRUE(nestedReached);
    EXPECT_GE(deepest, 2);
    // Each tick once: the nested loop delivered ticks 2 to 4, the outer call none again.
    EXPECT_EQ(ticks, 4);
}

}  // namespace
