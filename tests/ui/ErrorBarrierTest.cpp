// Errors that escape a handler stop at the entry from Windows: one error box at a
// time, and the program goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "base/Barrier.h"
#include "base/Errors.h"
#include "foundation/Identity.h"
#include "tests/support/TestSupport.h"
#include "ui/Application.h"
#include "ui/Timer.h"
#include "ui/TrayIcon.h"

namespace {

int VisibleBoxes() {
    int n = 0;
    for (HWND w : test::FindTopWindows(L"#32770", L"", GetCurrentProcessId()))
        if (IsWindowVisible(w)) ++n;
    return n;
}

class ErrorBarrier : public ::testing::Test {
protected:
    void SetUp() override {
        Application::Instance().Initialize(
            {identity::ApplicationClass, identity::TarvelTitle, identity::FormClass});
        // The user reads each box for a while; meanwhile the handlers fail again and again.
        boxes.WhileOpen([this](HWND) {
            for (int i = 0; i < 20; ++i) {
                mostAtOnce = std::max(mostAtOnce.load(), VisibleBoxes());
                Sleep(50);
            }
        });
    }
    test::BoxWatcher boxes;
    std::atomic<int> mostAtOnce{0};
};

TEST_F(ErrorBarrier, FailingTrayClickAndTimerGiveOneBoxAtATimeAndTheProgramGoesOn) {
    TrayIcon tray{nullptr};
    tray.SetShellNotify([](DWORD, NOTIFYICONDATAW*) { return TRUE; });
    tray.SetIconVisible(true);
    int clicks = 0;
    tray.OnClick = [&] {
        ++clicks;
        throw std::runtime_error("the click failed");
    };
    int ticks = 0;
    // One component a line, as in the component table.
    // clang-format off
    Timer timer{nullptr, L"Failing", 100, true, [&] {
                    ++ticks;
                    throw std::runtime_error("the tick failed");
                }};
    // clang-format on
    tray.InjectCallback(WM_LBUTTONUP);

    ASSERT_TRUE(test::PumpUntil([&] { return clicks == 1 && ticks >= 30; }, 20000));
    timer.SetEnabled(false);
    ASSERT_TRUE(test::PumpUntil([&] { return !Application::Instance().ErrorBoxOpen(); }, 5000));

    EXPECT_EQ(mostAtOnce, 1);
    const auto shown = boxes.Boxes();
    ASSERT_FALSE(shown.empty());
    // Boxes came one after another, far fewer than the failures.
    EXPECT_LT(shown.size(), static_cast<size_t>(ticks));
    for (const auto& box : shown) {
        EXPECT_EQ(box.caption, L"Tarvel");
        EXPECT_TRUE(box.text == L"the tick failed" || box.text == L"the click failed")
            << test::Narrow(box.text);
    }
    // Still answering: the next click runs its handler again.
    tray.OnClick = [&] { ++clicks; };
    tray.InjectCallback(WM_LBUTTONUP);
    EXPECT_TRUE(test::PumpUntil([&] { return clicks == 2; }, 5000));
}

TEST_F(ErrorBarrier, WorkerThreadsPassTheirErrorToTheUserInterfaceThread) {
    std::thread worker([] {
        try {
            throw std::runtime_error("the worker failed");
        } catch (...) {
            ReportCurrentException();
        }
    });
    worker.join();
    // Shown only when this thread handles its messages.
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_TRUE(test::PumpUntil([&] { return !boxes.Boxes().empty(); }, 5000));
    EXPECT_EQ(boxes.Boxes()[0].text, L"the worker failed");
}

TEST(ErrorText, EachKindOfErrorHasItsText) {
    auto textOf = [](auto thrower) {
        try {
            thrower();
        } catch (...) {
            return CurrentExceptionText();
        }
        return std::wstring(L"nothing thrown");
    };
    EXPECT_EQ(textOf([] { throw TarvelError(L"Cannot create C:\\x"); }), L"Cannot create C:\\x");
    EXPECT_EQ(textOf([] { throw std::runtime_error("disk full"); }), L"disk full");
    EXPECT_EQ(textOf([] { throw 42; }), L"Unknown error");
}

}  // namespace
