#include "tests/support/TypingWindow.h"

#include "tests/support/Processes.h"
#include "tests/support/UnixSide.h"

namespace test {

TypingWindow::TypingWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"TestTypingFrame";
    RegisterClassW(&wc);
    frame_.reset(CreateWindowExW(0, wc.lpszClassName, L"Typing under the veil",
                                 WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 250, nullptr,
                                 nullptr, wc.hInstance, nullptr));
    RECT client{};
    GetClientRect(frame_.get(), &client);
    edit_ =
        CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, client.right,
                        client.bottom, frame_.get(), nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrW(edit_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    editProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
}

TypingWindow& TypingWindow::Instance() {
    static TypingWindow window;
    return window;
}

LRESULT CALLBACK TypingWindow::EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TypingWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_LBUTTONDOWN) ++self->editClicks_;
    return CallWindowProcW(self->editProc_, hwnd, message, wParam, lParam);
}

std::wstring TypingWindow::Text() const {
    wchar_t text[256] = L"";
    GetWindowTextW(edit_, text, 256);
    return text;
}

POINT TypingWindow::EditCentre() const {
    RECT r{};
    GetWindowRect(edit_, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool TypingWindow::ClickEdit() const {
    const POINT p = EditCentre();
    return Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
}

bool TypingWindow::HasKeyboard() {
    SetForegroundWindow(frame_.get());
    SetFocus(edit_);
    return PumpUntil([&] { return test::HasKeyboard(frame_.get()) && GetFocus() == edit_; }, 10000);
}

}  // namespace test
