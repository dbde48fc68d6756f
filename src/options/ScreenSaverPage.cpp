#include "options/ScreenSaverPage.h"

#include <algorithm>

#include "base/Barrier.h"
#include "foundation/FileSystem.h"
#include "foundation/Paths.h"
#include "foundation/Shell.h"

// Threads still starting their program are let go: each frees its own data.
ScreenSaverPage::~ScreenSaverPage() = default;

void ScreenSaverPage::FillScreenSavers() {
    saverPaths_ = ListScreenSavers();
    for (const std::wstring& path : saverPaths_) CBScreenSaver.AddItem(ExtractFileName(path));
}

std::wstring ScreenSaverPage::SelectedScreenSaver() const {
    if (CBScreenSaver.ItemIndex() < 0) return L"";
    const std::wstring name = CBScreenSaver.Text();
    for (const std::wstring& path : saverPaths_)
        if (SameText(ExtractFileName(path), name)) return path;
    // An entry someone listed by name alone lives in the system's folder.
    return GetScreenSaverDir() + name;
}

void ScreenSaverPage::ActionSSPreviewExecute() {
    if (CBScreenSaver.ItemIndex() < 0) return;
    StopPreview();
    const std::wstring path = SelectedScreenSaver();
    std::erase_if(threads_, [](const std::unique_ptr<TSSThread>& t) { return t->Finished(); });
    threads_.push_back(std::make_unique<TSSThread>(true, path, PScreenSaverPreview.Handle()));
}

void ScreenSaverPage::ActionSSSettingsExecute() {
    if (CBScreenSaver.ItemIndex() < 0) return;
    StopPreview();
    ConfigureScreenSaver(SelectedScreenSaver(), PScreenSaverPreview.Handle());
}

void ScreenSaverPage::StopPreview() {
    if (!PScreenSaverPreview.Handle()) return;
    EnumChildWindows(PScreenSaverPreview.Handle(), CloseVisibleChild,
                     static_cast<LPARAM>(closeTimeout_));
}

BOOL CALLBACK ScreenSaverPage::CloseVisibleChild(HWND window, LPARAM timeout) {
    return Barrier(FALSE, [&]() -> BOOL {
        // The window's own visibility: on a page that is not showing, every preview
        // counts as hidden to IsWindowVisible, and would never be closed.
        if (!(GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE)) return FALSE;
        // A preview that does not answer must not freeze the dialog, and with it
        // the whole program: it is left alone after the wait.
        DWORD_PTR result = 0;
        SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL,
                            static_cast<UINT>(timeout), &result);
        return TRUE;
    });
}
