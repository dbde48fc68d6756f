#include "Hooks.h"

#include <windowsx.h>

#include <cstdlib>

#include "Barrier.h"
#include "Handles.h"
#include "Window.h"

namespace {

// The hook procedure gets no context: each hook thread hosts exactly one hook.
thread_local SystemHook* currentHook = nullptr;

std::wstring SystemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n ? std::wstring(buffer, n) : L"error " + std::to_wstring(code);
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return text;
}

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
        CreateHandle(L"TarvelHookSink", L"", 0, 0, 0, 0, 0, 0, HWND_MESSAGE);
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

std::wstring SystemHook::Activate() {
    if (active_) return L"";
    if (!sink_) sink_ = std::make_unique<Sink>(*this);
    if (!sink_->Handle()) return L"The hook's message window cannot be created: " +
                                 SystemMessage(GetLastError());
    UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    stop_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!ready || !stop_) return L"The hook cannot be started: " + SystemMessage(GetLastError());
    DWORD error = 0;
    thread_ = std::thread(&SystemHook::ThreadMain, this, ready.get(), &error);
    WaitForSingleObject(ready.get(), INFINITE);
    if (error) {
        thread_.join();
        hookThreadId_ = 0;
        return (hookType_ == WH_MOUSE_LL ? L"The mouse hook cannot be installed: "
                                         : L"The keyboard hook cannot be installed: ") +
               SystemMessage(error);
    }
    active_ = true;
    return L"";
}

void SystemHook::Deactivate() {
    if (!thread_.joinable()) return;
    active_ = false;
    // An event, not a thread message: a post can fail (a full queue), a wait never
    // misses the event.
    SetEvent(stop_.get());
    thread_.join();
    hookThreadId_ = 0;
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

void SystemHook::ThreadMain(HANDLE ready, DWORD* error) {
    hookThreadId_ = GetCurrentThreadId();
    currentHook = this;
    UniqueHHook hook(SetWindowsHookExW(hookType_, HookProc, GetModuleHandleW(nullptr), 0));
    *error = hook ? 0 : (GetLastError() ? GetLastError() : ERROR_HOOK_NOT_INSTALLED);
    SetEvent(ready);  // error and ready belong to Activate: not touched after this
    if (hook) Barrier([this] { RunHookLoop(); });
    currentHook = nullptr;
}

// Hook calls arrive while the thread waits for messages; the stop event ends the wait.
void SystemHook::RunHookLoop() {
    HANDLE stop = stop_.get();
    for (;;) {
        const DWORD woke = MsgWaitForMultipleObjects(1, &stop, FALSE, INFINITE, QS_ALLINPUT);
        if (woke != WAIT_OBJECT_0 + 1) return;  // stopped, or the wait failed
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return;
            DispatchMessageW(&msg);
        }
    }
}

LRESULT CALLBACK SystemHook::HookProc(int code, WPARAM wParam, LPARAM lParam) {
    // Only post and pass on: a slow hook is removed by the system.
    if (code == HC_ACTION && currentHook) {
        ++currentHook->eventsSeen_;
        Barrier([&] { currentHook->OnHookEvent(wParam, lParam); });
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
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
    MouseButtonMovement movement;
    switch (wParam) {
        case WM_LBUTTONDOWN: button = MouseButton::Left; movement = MouseButtonMovement::Down; break;
        case WM_LBUTTONUP: button = MouseButton::Left; movement = MouseButtonMovement::Up; break;
        case WM_RBUTTONDOWN: button = MouseButton::Right; movement = MouseButtonMovement::Down; break;
        case WM_RBUTTONUP: button = MouseButton::Right; movement = MouseButtonMovement::Up; break;
        case WM_MBUTTONDOWN: button = MouseButton::Middle; movement = MouseButtonMovement::Down; break;
        case WM_MBUTTONUP: button = MouseButton::Middle; movement = MouseButtonMovement::Up; break;
        case WM_XBUTTONDOWN:
        case WM_XBUTTONUP:
            button = HIWORD(info->mouseData) == XBUTTON2 ? MouseButton::X2 : MouseButton::X1;
            movement = wParam == WM_XBUTTONDOWN ? MouseButtonMovement::Down
                                                : MouseButtonMovement::Up;
            break;
        default:
            return;  // the wheel is neither a click nor a move
    }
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
    const LPARAM packed = static_cast<LPARAM>((info->scanCode & 0xFFFF) |
                                              ((info->flags & 0xFF) << 16) |
                                              (wasDown ? (1u << 24) : 0u));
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
