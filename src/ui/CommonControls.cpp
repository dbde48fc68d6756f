#include "CommonControls.h"

#include "LazyImport.h"

namespace {
constexpr wchar_t kDll[] = L"comctl32.dll";
}

void CommonControls::Initialize() {
    static const bool done = [] {
        // The import keeps comctl32 loaded for good, as the controls' classes need.
        const LazyImport<decltype(::InitCommonControlsEx)> init{kDll, "InitCommonControlsEx"};
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES |
                                                 ICC_TAB_CLASSES | ICC_UPDOWN_CLASS |
                                                 ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
        return init && init.get()(&icc);
    }();
    (void)done;
}

BOOL CommonControls::SetSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data) {
    static const LazyImport<decltype(::SetWindowSubclass)> fn{kDll, "SetWindowSubclass"};
    return fn && fn.get()(hwnd, proc, id, data);
}

BOOL CommonControls::RemoveSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id) {
    static const LazyImport<decltype(::RemoveWindowSubclass)> fn{kDll, "RemoveWindowSubclass"};
    return fn && fn.get()(hwnd, proc, id);
}

LRESULT CommonControls::DefSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    static const LazyImport<decltype(::DefSubclassProc)> fn{kDll, "DefSubclassProc"};
    // Only a window that was subclassed gets here, so comctl32 is there.
    return fn ? fn.get()(hwnd, message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}
