#include "base/WindowSubclass.h"

#include "base/LazyImport.h"

namespace {
constexpr wchar_t kDll[] = L"comctl32.dll";
}

BOOL WindowSubclass::Set(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data) {
    static const LazyImport<decltype(::SetWindowSubclass)> fn{kDll, "SetWindowSubclass"};
    return fn && fn.get()(hwnd, proc, id, data);
}

BOOL WindowSubclass::Remove(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id) {
    static const LazyImport<decltype(::RemoveWindowSubclass)> fn{kDll, "RemoveWindowSubclass"};
    return fn && fn.get()(hwnd, proc, id);
}

LRESULT WindowSubclass::DefProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    static const LazyImport<decltype(::DefSubclassProc)> fn{kDll, "DefSubclassProc"};
    // Only a window that was subclassed gets here, so comctl32 is there.
    return fn ? fn.get()(hwnd, message, wParam, lParam)
              : DefWindowProcW(hwnd, message, wParam, lParam);
}
