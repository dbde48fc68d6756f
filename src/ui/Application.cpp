#include "ui/Application.h"

#include <memory>

#include "base/ApplicationWindow.h"
#include "base/Barrier.h"
#include "base/Errors.h"
#include "base/MessagePump.h"
#include "ui/Form.h"

namespace {
// Carries a worker thread's error text (an owned std::wstring*) to the window.
constexpr UINT MsgWorkerError = WM_APP + 50;
}  // namespace

Application& Application::Instance() {
    static Application app;
    return app;
}

Application::Application() {
    // Errors stopped at an entry from Windows become this application's error box.
    SetErrorSink([](const std::wstring& text) { Instance().ReportError(text); });
}

void Application::Initialize(const Names& names) {
    title_ = names.title;
    if (!names.formClass.empty()) formClass_ = names.formClass;
    threadId_ = GetCurrentThreadId();
    if (Handle()) return;
    RegisterWindowClass(names.windowClass.c_str());
    // No taskbar button and no entry in the task switcher. Made so from the start:
    // other programs (the setup program, the Updater) find this window by its class
    // and title, and must never meet it half made.
    ThrowLastErrorIf(
        !CreateHandle(names.windowClass.c_str(), title_.c_str(),
                      WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                      WS_EX_TOOLWINDOW, 0, 0, 0, 0),
        L"Cannot create the application window");
    SetApplicationWindow(Handle());
}

int Application::Run() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchOneMessage(msg);
    return static_cast<int>(msg.wParam);
}

void Application::Terminate() {
    if (terminated_) return;
    terminated_ = true;
    PostQuitMessage(0);
}

void Application::BringToFront() {
    HWND popup = GetLastActivePopup(Handle());
    if (popup && popup != Handle()) SetForegroundWindow(popup);
}

void Application::ShowError(const std::wstring& text) {
    if (errorBoxOpen_) return;
    errorBoxOpen_ = true;
    MessageBoxW(Handle(), text.c_str(), title_.c_str(), MB_OK | MB_ICONSTOP);
    errorBoxOpen_ = false;
}

void Application::ReportError(const std::wstring& text) {
    if (!Handle() || GetCurrentThreadId() == threadId_) {
        ShowError(text);
        return;
    }
    auto owned = std::make_unique<std::wstring>(text);
    if (PostMessageW(Handle(), MsgWorkerError, 0, reinterpret_cast<LPARAM>(owned.get())))
        owned.release();
    else
        TraceLastError(L"a worker's error report was lost");
}

void Application::Guard(const std::function<void()>& handler) noexcept {
    try {
        if (handler) handler();
    } catch (...) {
        ReportCurrentException();
    }
}

LRESULT Application::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            if (closeHandler_)
                closeHandler_();
            else
                Terminate();
            return 0;
        case MsgWorkerError: {
            std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lParam));
            if (text) ShowError(*text);
            return 0;
        }
        case WM_QUERYENDSESSION: return TRUE;
        case WM_ENDSESSION:
            // The session ends: close as Exit would, so the settings are saved.
            if (wParam && closeHandler_ && !terminated_) closeHandler_();
            return 0;
        default: return DefaultHandling(message, wParam, lParam);
    }
}
