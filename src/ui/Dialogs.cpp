#include "ui/Dialogs.h"

#include <commdlg.h>

#include <vector>

#include "base/LazyImport.h"
#include "ui/Form.h"

OpenDialog::OpenDialog(Form* owner, std::wstring name)
    : Component(owner, std::move(name), ComponentKind::OpenDialog), form_(owner) {}

std::wstring OpenDialog::SystemFilter(const std::wstring& filter) {
    std::wstring result = filter;
    for (auto& c : result)
        if (c == L'|') c = L'\0';
    result.push_back(L'\0');
    result.push_back(L'\0');
    return result;
}

bool OpenDialog::Execute() {
    std::wstring filter = SystemFilter(filter_);
    // Room for a long path; a multi-selection is not asked for.
    std::vector<wchar_t> file(32768, L'\0');
    fileName_.copy(file.data(), file.size() - 1);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = form_ ? form_->Handle() : nullptr;
    ofn.lpstrFilter = filter_.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = static_cast<DWORD>(filterIndex_);
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = title_.empty() ? nullptr : title_.c_str();
    ofn.lpstrInitialDir = initialDir_.empty() ? nullptr : initialDir_.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    // comdlg32 is loaded when the first dialog opens, not at every start.
    static const LazyImport<decltype(::GetOpenFileNameW)> open{L"comdlg32.dll", "GetOpenFileNameW"};
    if (!open || !open.get()(&ofn)) return false;
    fileName_ = file.data();
    filterIndex_ = static_cast<int>(ofn.nFilterIndex);
    return true;
}
