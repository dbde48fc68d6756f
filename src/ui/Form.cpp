#include "Form.h"

#include "Application.h"

Form::Form(std::wstring name, std::wstring caption)
    : Component(nullptr, std::move(name), ComponentKind::Form), caption_(std::move(caption)) {}

void Form::SetCaption(const std::wstring& caption) {
    caption_ = caption;
    if (Handle()) SetWindowTextW(Handle(), caption_.c_str());
}

void Form::Create() {
    RegisterWindowClass(L"TarvelForm", 0, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    CreateHandle(L"TarvelForm", caption_.c_str(), WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0, 0, 0,
                 Application::Instance().Handle());
    FormCreate();
}

void Form::Close() {
    // Modal loops re-enter handlers: a second close request must not run twice.
    if (closed_ || closing_) return;
    closing_ = true;
    FormClose();
    closed_ = true;
    closing_ = false;
    if (isMainForm_) Application::Instance().Terminate();
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        Close();
        return 0;
    }
    return DefaultHandling(message, wParam, lParam);
}
