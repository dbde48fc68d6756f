#include "ui/CommonControls.h"

#include "base/LazyImport.h"

namespace {
constexpr wchar_t kDll[] = L"comctl32.dll";
}

void CommonControls::Initialize() {
    static const bool done = [] {
        // The import keeps comctl32 loaded for good, as the controls' classes need.
        const LazyImport<decltype(::InitCommonControlsEx)> init{kDll, "InitCommonControlsEx"};
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES |
                                                 ICC_TAB_CLASSES | ICC_UPDOWN_CLASS |
                                                 ICC_PROGRESS_CLASS | ICC_BAR_CLASSES |
                                                 ICC_DATE_CLASSES};
        return init && init.get()(&icc);
    }();
    (void)done;
}
