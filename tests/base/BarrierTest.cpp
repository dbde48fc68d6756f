// The window base alone: an error a handler raises stops at the window procedure
// and reaches the error sink the program set, whatever its type.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Barrier.h"
#include "base/Errors.h"
#include "base/Window.h"

namespace {

std::vector<std::wstring>& Reported() {
    static std::vector<std::wstring> texts;
    return texts;
}

class SinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reported().clear();
        SetErrorSink([](const std::wstring& text) { Reported().push_back(text); });
    }
    void TearDown() override { SetErrorSink(nullptr); }
};

// A message-only window whose handler throws what the test gives it.
class ThrowingWindow : public Window {
public:
    explicit ThrowingWindow(std::function<void()> fail) : fail_(std::move(fail)) {
        RegisterWindowClass(L"TarvelBarrierTest");
        CreateHandle(L"TarvelBarrierTest", L"", 0, 0, 0, 0, 0, 0, HWND_MESSAGE);
    }
    static constexpr UINT Fail = WM_APP + 1;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == Fail) {
            fail_();
            return 1;
        }
        return Window::HandleMessage(message, wParam, lParam);
    }

private:
    std::function<void()> fail_;
};

TEST_F(SinkTest, AnErrorInAWindowHandlerReachesTheSinkAndTheWindowGoesOn) {
    struct Case {
        const char* what;
        std::function<void()> fail;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"our error", [] { throw TarvelError(L"Cannot create file X"); }, L"Cannot create file X"},
        {"standard error", [] { throw std::runtime_error("bad state"); }, L"bad state"},
        {"anything else", [] { throw 42; }, L"Unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reported().clear();
        ThrowingWindow window(c.fail);
        ASSERT_NE(window.Handle(), nullptr);
        EXPECT_EQ(SendMessageW(window.Handle(), ThrowingWindow::Fail, 0, 0), 0);
        ASSERT_EQ(Reported().size(), 1u);
        EXPECT_EQ(Reported()[0], c.text);
        // The window still answers after the error.
        EXPECT_TRUE(IsWindow(window.Handle()));
        EXPECT_EQ(Window::FromHandle(window.Handle()), &window);
    }
}

TEST_F(SinkTest, BarrierGivesTheFallbackOnlyWhenTheWorkFails) {
    EXPECT_EQ(Barrier(-1, [] { return 7; }), 7);
    EXPECT_TRUE(Reported().empty());
    EXPECT_EQ(Barrier(-1, []() -> int { throw TarvelError(L"no"); }), -1);
    EXPECT_EQ(Reported(), std::vector<std::wstring>{L"no"});
}

TEST(ErrorSink, WithoutASinkAnErrorIsDroppedQuietly) {
    SetErrorSink(nullptr);
    EXPECT_EQ(Barrier(5, []() -> int { throw std::runtime_error("lost"); }), 5);
}

}  // namespace
