#include "base/Window.h"

#include "base/Barrier.h"
#include "base/Errors.h"
#include "base/WindowSubclass.h"

namespace {
// Marks windows whose GWLP_USERDATA holds a Window*, so FromHandle never
// misreads the user data of a window someone else made.
const wchar_t kObjectProp[] = L"TarvelWindowObject";
}  // namespace

Window::~Window() { DestroyHandle(); }

void Window::DestroyHandle() {
    if (!handle_) return;
    HWND h = handle_;
    handle_ = nullptr;
    RemovePropW(h, kObjectProp);
    if (subclassed_) {
        WindowSubclass::Remove(h, SubclassProc, 0);
        subclassed_ = false;
    } else {
        SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    }
    DestroyWindow(h);
}

Window* Window::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    return static_cast<Window*>(GetPropW(hwnd, kObjectProp));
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
    // Another thread may have registered it since the lookup above.
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        ThrowLastError(std::wstring(L"Cannot register the window class ") + className);
}

bool Window::CreateHandle(const wchar_t* className, const wchar_t* title, DWORD style,
                          DWORD exStyle, int x, int y, int width, int height, HWND parent,
                          HMENU menuOrId) {
    HWND h = CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent,
                             menuOrId, GetModuleHandleW(nullptr), this);
    return h != nullptr && h == handle_;
}

bool Window::CreateSubclassedHandle(const wchar_t* className, const wchar_t* title, DWORD style,
                                    DWORD exStyle, int x, int y, int width, int height, HWND parent,
                                    HMENU menuOrId) {
    HWND h = CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent,
                             menuOrId, GetModuleHandleW(nullptr), nullptr);
    if (!h) return false;
    if (!WindowSubclass::Set(h, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this))) {
        // The caller reports why the window is missing: the subclassing's reason.
        const DWORD error = GetLastError();
        DestroyWindow(h);
        SetLastError(error);
        return false;
    }
    handle_ = h;
    subclassed_ = true;
    SetPropW(h, kObjectProp, this);
    return true;
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefaultHandling(message, wParam, lParam);
}

LRESULT Window::DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
    if (subclassed_) return WindowSubclass::DefProc(handle_, message, wParam, lParam);
    return DefWindowProcW(handle_, message, wParam, lParam);
}

LRESULT CALLBACK Window::StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* self;
    if (message == WM_NCCREATE) {
        self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->handle_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        SetPropW(hwnd, kObjectProp, self);
    } else {
        self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    LRESULT result =
        Barrier(LRESULT{0}, [&] { return self->HandleMessage(message, wParam, lParam); });
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        RemovePropW(hwnd, kObjectProp);
        self->handle_ = nullptr;
    }
    return result;
}

LRESULT CALLBACK Window::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR refData) {
    auto* self = reinterpret_cast<Window*>(refData);
    if (!self || self->handle_ != hwnd)
        return WindowSubclass::DefProc(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        WindowSubclass::Remove(hwnd, SubclassProc, 0);
        RemovePropW(hwnd, kObjectProp);
        self->subclassed_ = false;
        self->handle_ = nullptr;
        return WindowSubclass::DefProc(hwnd, message, wParam, lParam);
    }
    return Barrier(LRESULT{0}, [&] { return self->HandleMessage(message, wParam, lParam); });
}
