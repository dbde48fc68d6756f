#include "ui/Hooks.h"

#include <windowsx.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <vector>

#include "base/Barrier.h"
#include "base/Errors.h"
#include "base/Handles.h"
#include "base/Window.h"

namespace {

uint64_t PackPoint(LONG x, LONG y) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

POINT UnpackPoint(uint64_t packed) {
    return {static_cast<LONG>(static_cast<int32_t>(packed >> 32)),
            static_cast<LONG>(static_cast<int32_t>(packed & 0xFFFFFFFFu))};
}

}  // namespace

// The main thread's end: a message-only window that hands posted events back
// to its hook.
class SystemHook::Sink : public Window {
public:
    explicit Sink(SystemHook& hook) : hook_(hook) {
        RegisterWindowClass(L"TarvelHookSink");
        ThrowLastErrorIf(!CreateHandle(L"TarvelHookSink", L"", 0, 0, 0, 0, 0, 0, HWND_MESSAGE),
                         L"The hook's message window cannot be created");
    }

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= MsgKey && message <= MsgMove) {
            hook_.Deliver(message, wParam, lParam);
            return 0;
        }
        return DefaultHandling(message, wParam, lParam);
    }
    SystemHook& hook_;
};

SystemHook::SystemHook(Component* owner, std::wstring name, ComponentKind kind, int hookType)
    : Component(owner, std::move(name), kind), hookType_(hookType) {}

SystemHook::~SystemHook() { Deactivate(); }

// One thread hosts every low-level hook of the process (under Wine each thread
// costs about a megabyte). It only waits: hook calls arrive while it waits for
// messages, and the activating thread's requests arrive through an event.
class SystemHook::Host {
public:
    static Host& Instance() {
        static Host host;
        return host;
    }

    // Installs the hook on the host thread, starting the thread for the first one.
    DWORD Add(SystemHook* hook) {
        return Run([this, hook]() -> DWORD {
            Slot& slot = SlotOf(hook->hookType_);
            if (!slot.handle) {
                slot.handle.reset(
                    SetWindowsHookExW(hook->hookType_, slot.proc, GetModuleHandleW(nullptr), 0));
                if (!slot.handle) return GetLastError() ? GetLastError() : ERROR_HOOK_NOT_INSTALLED;
            }
            slot.hooks.push_back(hook);
            hook->hookThreadId_ = GetCurrentThreadId();
            return 0;
        });
    }

    // Takes the hook away; once it returns, the hook sees no more events. The last
    // one ends the thread.
    void Remove(SystemHook* hook) {
        Run([this, hook]() -> DWORD {
            Slot& slot = SlotOf(hook->hookType_);
            std::erase(slot.hooks, hook);
            if (slot.hooks.empty()) slot.handle.reset();
            hook->hookThreadId_ = 0;
            return 0;
        });
    }

    // Hooks still active when the program ends: the thread stops before this goes.
    ~Host() {
        if (!thread_) return;
        SetEvent(stop_.get());
        WaitForSingleObject(thread_.get(), 2000);
    }

private:
    struct Slot {
        HOOKPROC proc;
        UniqueHHook handle;
        std::vector<SystemHook*> hooks;  // touched on the host thread only
    };

    Slot& SlotOf(int hookType) { return hookType == WH_MOUSE_LL ? mouse_ : keyboard_; }

    // Runs a request on the host thread and waits for it; ends the thread when no
    // hook is left. Requests come one at a time.
    DWORD Run(std::function<DWORD()> request) {
        std::lock_guard<std::mutex> guard(lock_);
        if (!thread_ && !Start()) return GetLastError() ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY;
        request_ = std::move(request);
        SetEvent(requestReady_.get());
        WaitForSingleObject(requestDone_.get(), INFINITE);
        if (mouse_.hooks.empty() && keyboard_.hooks.empty()) {
            SetEvent(stop_.get());
            WaitForSingleObject(thread_.get(), INFINITE);
            thread_.reset();
        }
        return result_;
    }

    bool Start() {
        if (!requestReady_) requestReady_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        if (!requestDone_) requestDone_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        if (!stop_) stop_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!requestReady_ || !requestDone_ || !stop_) return false;
        ResetEvent(stop_.get());
        thread_.reset(CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr));
        return static_cast<bool>(thread_);
    }

    static DWORD WINAPI ThreadMain(void* self) {
        Barrier([self] { static_cast<Host*>(self)->Loop(); });
        return 0;
    }

    void Loop() {
        HANDLE waits[2] = {stop_.get(), requestReady_.get()};
        for (;;) {
            const DWORD woke = MsgWaitForMultipleObjects(2, waits, FALSE, INFINITE, QS_ALLINPUT);
            if (woke == WAIT_OBJECT_0 + 1) {
                result_ = Barrier(DWORD{ERROR_NOT_ENOUGH_MEMORY}, [this] { return request_(); });
                SetEvent(requestDone_.get());
            } else if (woke == WAIT_OBJECT_0 + 2) {
                // Sent messages, hook calls among them, are handled inside PeekMessage.
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            } else {
                return;  // stopped, or the wait failed
            }
        }
    }

    // Only post and pass on: a slow hook is removed by the system.
    static LRESULT Dispatch(Slot& slot, int code, WPARAM wParam, LPARAM lParam) {
        if (code == HC_ACTION)
            for (SystemHook* hook : slot.hooks) {
                ++hook->eventsSeen_;
                Barrier([&] { hook->OnHookEvent(wParam, lParam); });
            }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static LRESULT CALLBACK MouseProc(int code, WPARAM wParam, LPARAM lParam) {
        return Dispatch(Instance().mouse_, code, wParam, lParam);
    }
    static LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam) {
        return Dispatch(Instance().keyboard_, code, wParam, lParam);
    }

    std::mutex lock_;
    UniqueHandle thread_, requestReady_, requestDone_, stop_;
    std::function<DWORD()> request_;
    DWORD result_ = 0;
    Slot mouse_{MouseProc, {}, {}};
    Slot keyboard_{KeyboardProc, {}, {}};
};

std::wstring SystemHook::Activate() {
    if (active_) return L"";
    // Activation answers with a text, not an error: its caller may go on without the hook.
    if (!sink_) {
        try {
            sink_ = std::make_unique<Sink>(*this);
        } catch (...) {
            return CurrentExceptionText();
        }
    }
    if (const DWORD error = Host::Instance().Add(this))
        return SystemErrorMessage(hookType_ == WH_MOUSE_LL
                                      ? L"The mouse hook cannot be installed"
                                      : L"The keyboard hook cannot be installed",
                                  error);
    active_ = true;
    return L"";
}

void SystemHook::Deactivate() {
    if (!active_) return;
    active_ = false;
    Host::Instance().Remove(this);
    // Events posted before the hook went away are not delivered.
    MSG msg;
    if (sink_ && sink_->Handle())
        while (PeekMessageW(&msg, sink_->Handle(), MsgKey, MsgMove, PM_REMOVE)) {
        }
    OnDeactivated();
}

bool SystemHook::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    return sink_ && PostMessageW(sink_->Handle(), message, wParam, lParam);
}

// ---- Mouse ----------------------------------------------------------------------------

namespace {

constexpr WPARAM ClickCode(MouseButton button, MouseButtonMovement movement) {
    return static_cast<WPARAM>(button) | (static_cast<WPARAM>(movement) << 8);
}

}  // namespace

MouseHook::MouseHook(Component* owner, std::wstring name)
    : SystemHook(owner, std::move(name), ComponentKind::MouseHook, WH_MOUSE_LL) {}

MouseHook::~MouseHook() { Deactivate(); }

void MouseHook::OnHookEvent(WPARAM wParam, LPARAM lParam) {
    const auto* info = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
    if (wParam == WM_MOUSEMOVE) {
        ++movesSeen_;
        lastMove_ = PackPoint(info->pt.x, info->pt.y);
        // One move message waiting is enough: it carries the latest position.
        if (!movePending_.exchange(true) && !Post(MsgMove, 0, 0)) movePending_ = false;
        return;
    }
    MouseButton button;
    switch (wParam) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP: button = MouseButton::Left; break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: button = MouseButton::Right; break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: button = MouseButton::Middle; break;
        case WM_XBUTTONDOWN:
        case WM_XBUTTONUP:
            button = HIWORD(info->mouseData) == XBUTTON2 ? MouseButton::X2 : MouseButton::X1;
            break;
        default: return;  // the wheel is neither a click nor a move
    }
    const bool down = wParam == WM_LBUTTONDOWN || wParam == WM_RBUTTONDOWN ||
                      wParam == WM_MBUTTONDOWN || wParam == WM_XBUTTONDOWN;
    const MouseButtonMovement movement = down ? MouseButtonMovement::Down : MouseButtonMovement::Up;
    Post(MsgClick, ClickCode(button, movement),
         MAKELPARAM(static_cast<SHORT>(info->pt.x), static_cast<SHORT>(info->pt.y)));
}

void MouseHook::Deliver(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MsgMove) {
        // Cleared before reading, so a move that comes now posts a fresh message.
        movePending_ = false;
        const POINT at = UnpackPoint(lastMove_);
        if (Active())
            if (auto handler = OnMouseMove) handler(at.x, at.y);
        return;
    }
    if (message != MsgClick || !Active()) return;
    MouseClick click;
    click.x = GET_X_LPARAM(lParam);
    click.y = GET_Y_LPARAM(lParam);
    click.button = static_cast<MouseButton>(wParam & 0xFF);
    click.movement = static_cast<MouseButtonMovement>((wParam >> 8) & 0xFF);
    click.sourceWindow = WindowFromPoint({click.x, click.y});
    if (click.movement == MouseButtonMovement::Down) {
        // The time a posted message carries is the time it was posted.
        const LONG now = GetMessageTime();
        const bool isDouble =
            lastDownValid_ && lastDownButton_ == click.button &&
            static_cast<DWORD>(now - lastDownTime_) <= GetDoubleClickTime() &&
            std::abs(click.x - lastDownAt_.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
            std::abs(click.y - lastDownAt_.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        if (isDouble) click.movement = MouseButtonMovement::Double;
        lastDownValid_ = !isDouble;  // a third press starts a new pair
        lastDownButton_ = click.button;
        lastDownTime_ = now;
        lastDownAt_ = {click.x, click.y};
    }
    if (auto handler = OnMouseClick) handler(click);
}

void MouseHook::OnDeactivated() {
    movePending_ = false;
    lastDownValid_ = false;
}

// ---- Keyboard -------------------------------------------------------------------------

KeyboardHook::KeyboardHook(Component* owner, std::wstring name)
    : SystemHook(owner, std::move(name), ComponentKind::KeyboardHook, WH_KEYBOARD_LL) {}

KeyboardHook::~KeyboardHook() { Deactivate(); }

void KeyboardHook::OnHookEvent(WPARAM wParam, LPARAM lParam) {
    const auto* info = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    const UINT vk = info->vkCode & 0xFF;
    const bool pressed = !(info->flags & LLKHF_UP);
    const bool wasDown = down_[vk];
    down_[vk] = pressed;
    // lParam: scan code (16 bits), the hook's flags (8 bits), was-down (1 bit).
    const LPARAM packed = static_cast<LPARAM>(
        (info->scanCode & 0xFFFF) | ((info->flags & 0xFF) << 16) | (wasDown ? (1u << 24) : 0u));
    Post(MsgKey, vk, packed);
}

void KeyboardHook::Deliver(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != MsgKey || !Active()) return;
    const auto bits = static_cast<DWORD>(lParam);
    const DWORD flags = (bits >> 16) & 0xFF;
    KeyAction action;
    action.virtualKey = static_cast<UINT>(wParam);
    action.scanCode = bits & 0xFFFF;
    action.extended = flags & LLKHF_EXTENDED;
    action.altDown = flags & LLKHF_ALTDOWN;
    action.pressed = !(flags & LLKHF_UP);
    action.wasDown = bits & (1u << 24);
    if (auto handler = OnKeyAction) handler(action);
}
