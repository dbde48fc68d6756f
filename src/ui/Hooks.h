// System-wide keyboard and mouse activity through low-level hooks. The hooks
// live on one thread of their own that does nothing but wait for messages, so a
// busy main thread (a modal dialog, an MCI open) can never make the system drop
// a hook. The hook procedure only posts a message to a window of the thread
// that activated the hook and passes every event on: nothing is ever filtered.
// The events are raised on that (main) thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/Component.h"

class SystemHook : public Component {
public:
    ~SystemHook() override;

    // Installs the hook; returns an error text, empty when the hook runs.
    // Calling it again while active does nothing.
    std::wstring Activate();
    // Removes the hook (the last one ends the hook thread); events still waiting
    // are dropped.
    void Deactivate();
    bool Active() const { return active_; }
    // The thread the hook runs on (0 while inactive); for tests.
    DWORD HookThreadId() const { return hookThreadId_; }
    // Events the hook has seen since it was made, delivered or not: tells whether
    // the user did anything while the main thread was busy.
    uint64_t EventsSeen() const { return eventsSeen_; }

protected:
    SystemHook(Component* owner, std::wstring name, ComponentKind kind, int hookType);

    static constexpr UINT MsgKey = WM_APP + 10;
    static constexpr UINT MsgClick = WM_APP + 11;
    static constexpr UINT MsgMove = WM_APP + 12;

    // On the hook thread: what to post for one event.
    virtual void OnHookEvent(WPARAM wParam, LPARAM lParam) = 0;
    // On the main thread: one posted message.
    virtual void Deliver(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void OnDeactivated() {}
    bool Post(UINT message, WPARAM wParam, LPARAM lParam);

private:
    class Sink;
    class Host;

    int hookType_;
    std::unique_ptr<Sink> sink_;
    std::atomic<DWORD> hookThreadId_{0};
    std::atomic<uint64_t> eventsSeen_{0};
    std::atomic<bool> active_{false};
};

enum class MouseButton { Left, Right, Middle, X1, X2 };
enum class MouseButtonMovement { Down, Up, Double };

struct MouseClick {
    HWND sourceWindow = nullptr;  // the window under the pointer
    int x = 0, y = 0;             // screen position
    MouseButton button = MouseButton::Left;
    MouseButtonMovement movement = MouseButtonMovement::Down;
};

class MouseHook : public SystemHook {
public:
    explicit MouseHook(Component* owner, std::wstring name = L"MouseHook");
    ~MouseHook() override;

    std::function<void(const MouseClick&)> OnMouseClick;
    // Moves that come while one is still waiting to be delivered are merged:
    // the event carries the latest position.
    std::function<void(int x, int y)> OnMouseMove;

    // Moves the hook has seen (each one, merged or not); for tests.
    uint64_t MovesSeen() const { return movesSeen_; }

private:
    void OnHookEvent(WPARAM wParam, LPARAM lParam) override;
    void Deliver(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDeactivated() override;

    std::atomic<bool> movePending_{false};
    std::atomic<uint64_t> lastMove_{0};
    std::atomic<uint64_t> movesSeen_{0};
    // Double clicks are not reported by low-level hooks: recognised here.
    MouseButton lastDownButton_ = MouseButton::Left;
    LONG lastDownTime_ = 0;
    POINT lastDownAt_{};
    bool lastDownValid_ = false;
};

struct KeyAction {
    UINT virtualKey = 0;
    UINT scanCode = 0;
    UINT repeatCount = 1;
    bool extended = false;
    bool altDown = false;
    bool wasDown = false;  // the key was already down: an auto-repeat
    bool pressed = false;  // false: released
};

class KeyboardHook : public SystemHook {
public:
    explicit KeyboardHook(Component* owner, std::wstring name = L"KeyboardHook");
    ~KeyboardHook() override;

    // Every press, repeat and release.
    std::function<void(const KeyAction&)> OnKeyAction;

private:
    void OnHookEvent(WPARAM wParam, LPARAM lParam) override;
    void Deliver(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool down_[256] = {};  // touched only by the hook thread
};
