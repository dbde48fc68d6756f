#include "Window.h"

Window::~Window() { DestroyHandle(); }

void Window::DestroyHandle() {
    if (!handle_) return;
    HWND h = handle_;
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    handle_ = nullptr;
    DestroyWindow(h);
}

void Window::RegisterWindowClass(const wchar_t* className, UINT style, HBRUSH background,
                                 HICON icon) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, className, &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = StaticProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.hIcon = icon ? icon : LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.lpszClassName = className;
    RegisterClassExW(&wc);
}

bool Window::CreateHandle(const wchar_t* className, const wchar_t* title, DWORD style,
                          DWORD exStyle, int x, int y, int width, int height, HWND parent,
                          HMENU menuOrId) {
    HWND h = CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent,
                             menuOrId, GetModuleHandleW(nullptr), this);
    return h != nullptr && h == handle_;
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefaultHandling(message, wParam, lParam);
}

LRESULT CALLBACK Window::StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* self;
    if (message == WM_NCCREATE) {
        self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->handle_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    LRESULT result = self->HandleMessage(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->handle_ = nullptr;
    }
    return result;
}
