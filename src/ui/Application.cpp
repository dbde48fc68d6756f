#include "Application.h"

#include "ApplicationWindow.h"
#include "Errors.h"
#include "Form.h"

Application& Application::Instance() {
    static Application app;
    return app;
}

void Application::Initialize(const std::wstring& title) {
    title_ = title;
    if (Handle()) return;
    RegisterWindowClass(L"TApplication");
    CreateHandle(L"TApplication", title.c_str(),
                 WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0,
                 0);
    // No taskbar button and no entry in the task switcher.
    LONG_PTR ex = GetWindowLongPtrW(Handle(), GWL_EXSTYLE);
    SetWindowLongPtrW(Handle(), GWL_EXSTYLE, ex | WS_EX_TOOLWINDOW);
    SetApplicationWindow(Handle());
}

int Application::Run() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Tab, arrows, Enter, Escape and access keys on shown forms.
        if (Form::IsDialogKeyMessage(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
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
    MessageBoxW(Handle(), text.c_str(), title_.c_str(), MB_OK | MB_ICONSTOP);
}

void Application::Guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const TarvelError& e) {
        ShowError(e.Message());
    }
}

LRESULT Application::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            if (closeHandler_) closeHandler_();
            else Terminate();
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            // The session ends: close as Exit would, so the settings are saved.
            if (wParam && closeHandler_ && !terminated_) closeHandler_();
            return 0;
        default:
            return DefaultHandling(message, wParam, lParam);
    }
}
