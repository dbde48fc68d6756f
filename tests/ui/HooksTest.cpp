// The low-level hooks with real X input from xdotool inside Wine's desktop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "ui/Hooks.h"

namespace {

using test::Xdo;

// A visible window that records what reaches it, to show that nothing is filtered.
// One for the whole program: under Wine, a window created after the focused one
// was destroyed gets no keyboard input.
struct Target {
    HWND window = nullptr;
    int buttonDowns = 0;
    std::wstring typed;

    Target() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = L"TarvelHookTestTarget";
        RegisterClassW(&wc);
        window = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"target",
                                 WS_POPUP | WS_VISIBLE | WS_BORDER, 200, 200, 300, 200, nullptr,
                                 nullptr, wc.hInstance, this);
    }
    static Target& Instance() {
        static Target target;
        target.buttonDowns = 0;
        target.typed.clear();
        return target;
    }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE)
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(
                                  reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        auto* self = reinterpret_cast<Target*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && message == WM_LBUTTONDOWN) ++self->buttonDowns;
        if (self && message == WM_CHAR) self->typed += static_cast<wchar_t>(wParam);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
};

struct Move {
    int x, y;
    DWORD thread;
};

class Hooks : public ::testing::Test {
protected:
    void SetUp() override {
        mainThread = GetCurrentThreadId();
        mouse.OnMouseMove = [this](int x, int y) { moves.push_back({x, y, GetCurrentThreadId()}); };
        mouse.OnMouseClick = [this](const MouseClick& c) {
            clicks.push_back(c);
            clickThreads.push_back(GetCurrentThreadId());
        };
        keyboard.OnKeyAction = [this](const KeyAction& k) {
            keys.push_back(k);
            keyThreads.push_back(GetCurrentThreadId());
        };
        Xdo("mousemove 700 100");
        test::PumpFor(100);
    }
    void Clear() {
        moves.clear();
        clicks.clear();
        keys.clear();
        clickThreads.clear();
        keyThreads.clear();
    }
    bool MovedTo(int x, int y) const {
        return !moves.empty() && moves.back().x == x && moves.back().y == y;
    }
    bool HasClick(MouseButton button, MouseButtonMovement movement) const {
        for (const auto& c : clicks)
            if (c.button == button && c.movement == movement) return true;
        return false;
    }
    bool HasKey(UINT vk, bool pressed) const {
        for (const auto& k : keys)
            if (k.virtualKey == vk && k.pressed == pressed) return true;
        return false;
    }

    DWORD mainThread = 0;
    MouseHook mouse{nullptr};
    KeyboardHook keyboard{nullptr};
    std::vector<Move> moves;
    std::vector<MouseClick> clicks;
    std::vector<DWORD> clickThreads;
    std::vector<KeyAction> keys;
    std::vector<DWORD> keyThreads;
};

TEST_F(Hooks, MovesClicksAndKeysArriveOnTheMainThread) {
    Target& target = Target::Instance();
    ASSERT_EQ(mouse.Activate(), L"");
    ASSERT_EQ(keyboard.Activate(), L"");
    EXPECT_NE(mouse.HookThreadId(), 0u);
    EXPECT_NE(mouse.HookThreadId(), mainThread);
    EXPECT_NE(keyboard.HookThreadId(), mainThread);

    Xdo("mousemove 320 260");
    ASSERT_TRUE(test::PumpUntil([&] { return MovedTo(320, 260); }, 10000));
    for (const auto& m : moves) EXPECT_EQ(m.thread, mainThread);

    Xdo("click 1");
    ASSERT_TRUE(test::PumpUntil(
        [&] { return HasClick(MouseButton::Left, MouseButtonMovement::Up); }, 10000));
    ASSERT_GE(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].movement, MouseButtonMovement::Down);
    EXPECT_EQ(clicks[0].x, 320);
    EXPECT_EQ(clicks[0].y, 260);
    EXPECT_EQ(clicks[0].sourceWindow, target.window);
    for (DWORD t : clickThreads) EXPECT_EQ(t, mainThread);

    Xdo("click 3");
    EXPECT_TRUE(test::PumpUntil(
        [&] { return HasClick(MouseButton::Right, MouseButtonMovement::Up); }, 10000));
    EXPECT_TRUE(HasClick(MouseButton::Right, MouseButtonMovement::Down));

    Clear();
    test::PumpFor(GetDoubleClickTime() + 100);
    Xdo("click --repeat 2 --delay 60 1");
    EXPECT_TRUE(test::PumpUntil(
        [&] { return HasClick(MouseButton::Left, MouseButtonMovement::Double); }, 10000));

    Xdo("key a");
    ASSERT_TRUE(test::PumpUntil([&] { return HasKey('A', false); }, 10000));
    EXPECT_TRUE(HasKey('A', true));
    for (const auto& k : keys) {
        if (k.virtualKey == 'A') {
            EXPECT_EQ(k.wasDown, !k.pressed) << "a single press does not repeat";
        }
    }
    for (DWORD t : keyThreads) EXPECT_EQ(t, mainThread);
}

TEST_F(Hooks, NothingIsFiltered) {
    Target& target = Target::Instance();
    ASSERT_EQ(mouse.Activate(), L"");
    ASSERT_EQ(keyboard.Activate(), L"");
    Xdo("mousemove 350 300 click 1");
    ASSERT_TRUE(test::PumpUntil([&] { return target.buttonDowns > 0; }, 10000));
    SetForegroundWindow(target.window);
    SetFocus(target.window);
    Xdo("type xyz");
    EXPECT_TRUE(test::PumpUntil([&] { return target.typed == L"xyz"; }, 10000))
        << test::Narrow(target.typed);
    EXPECT_TRUE(HasKey('X', true));
    EXPECT_TRUE(HasClick(MouseButton::Left, MouseButtonMovement::Down));
}

TEST_F(Hooks, AStormOfMovesWhileTheMainThreadIsBusyBecomesOneEvent) {
    ASSERT_EQ(mouse.Activate(), L"");
    const uint64_t seenBefore = mouse.MovesSeen();
    // RunUnix waits without pumping: the main thread is busy throughout. (The moves
    // stay off this thread's windows, whose pointer input Wine reads only when it pumps.)
    ASSERT_TRUE(
        test::RunUnixChecked(
            "for i in $(seq 1 60); do xdotool mousemove $((100 + i)) $((150 + i)) || exit 1; done",
            false, 60000)
            .Ok());
    ASSERT_TRUE(test::WaitUntil([&] { return mouse.MovesSeen() - seenBefore >= 20; }, 10000))
        << "the hook saw " << mouse.MovesSeen() - seenBefore << " moves";
    ASSERT_TRUE(test::PumpUntil([&] { return MovedTo(160, 210); }, 10000));
    test::PumpFor(200);
    EXPECT_LE(moves.size(), 2u) << "the hook saw " << mouse.MovesSeen() - seenBefore;

    // Once delivered, the next move comes through again.
    Xdo("mousemove 400 400");
    EXPECT_TRUE(test::PumpUntil([&] { return MovedTo(400, 400); }, 10000));
}

TEST_F(Hooks, DeactivationEndsTheThreadAndStopsEventsEvenThoseWaiting) {
    ASSERT_EQ(mouse.Activate(), L"");
    ASSERT_EQ(keyboard.Activate(), L"");
    const DWORD hookThread = mouse.HookThreadId();

    // Events that wait in the queue when the hook goes are dropped.
    const uint64_t seen = mouse.MovesSeen();
    // Away from the target window: under Wine, pointer input over a window of this
    // thread is read only when this thread pumps.
    Xdo("mousemove 650 550");
    ASSERT_TRUE(test::WaitUntil([&] { return mouse.MovesSeen() > seen; }, 10000));
    mouse.Deactivate();
    keyboard.Deactivate();
    EXPECT_FALSE(mouse.Active());
    EXPECT_EQ(mouse.HookThreadId(), 0u);
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, hookThread);
    if (thread) {
        EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    test::PumpFor(300);
    EXPECT_TRUE(moves.empty());
    EXPECT_TRUE(keys.empty());

    Xdo("mousemove 660 570 click 1 key c");
    test::PumpFor(1000);
    EXPECT_TRUE(moves.empty());
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(keys.empty());
}

TEST_F(Hooks, BothHooksShareOneThreadThatEndsWithTheLastOne) {
    ASSERT_EQ(mouse.Activate(), L"");
    ASSERT_EQ(keyboard.Activate(), L"");
    const DWORD hookThread = mouse.HookThreadId();
    EXPECT_EQ(keyboard.HookThreadId(), hookThread);

    // The keyboard hook goes on without the mouse hook.
    mouse.Deactivate();
    EXPECT_EQ(keyboard.HookThreadId(), hookThread);
    Xdo("key c");
    ASSERT_TRUE(test::PumpUntil([&] { return !keys.empty(); }, 10000));

    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, hookThread);
    ASSERT_NE(thread, nullptr);
    keyboard.Deactivate();
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0) << "the hook thread goes on";
    CloseHandle(thread);
}

TEST_F(Hooks, ActivateAndDeactivateCanBeRepeated) {
    ASSERT_EQ(mouse.Activate(), L"");
    const DWORD first = mouse.HookThreadId();
    EXPECT_EQ(mouse.Activate(), L"");
    EXPECT_EQ(mouse.HookThreadId(), first) << "a second activation started another hook";
    mouse.Deactivate();
    mouse.Deactivate();
    EXPECT_FALSE(mouse.Active());

    ASSERT_EQ(mouse.Activate(), L"");
    Xdo("mousemove 333 222");
    EXPECT_TRUE(test::PumpUntil([&] { return MovedTo(333, 222); }, 10000));
}

}  // namespace
