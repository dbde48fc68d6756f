#include "ui/Dialogs.h"

#include <commdlg.h>

#include <vector>

#include "base/LazyImport.h"
#include "ui/Form.h"

FileDialog::FileDialog(Form* owner, std::wstring name, ComponentKind kind)
    : Component(owner, std::move(name), kind), form_(owner) {}

std::wstring FileDialog::SystemFilter(const std::wstring& filter) {
    std::wstring result = filter;
    for (auto& c : result)
        if (c == L'|') c = L'\0';
    result.push_back(L'\0');
    result.push_back(L'\0');
    return result;
}

bool FileDialog::Run(const char* function, DWORD flags, const wchar_t* defaultExtension) {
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
    ofn.lpstrDefExt = defaultExtension;
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING |
                OFN_NOCHANGEDIR | flags;
    // comdlg32 is loaded when the first dialog opens, not at every start; both
    // functions take the same record.
    const LazyImport<decltype(::GetOpenFileNameW)> run{L"comdlg32.dll", function};
    if (!run || !run.get()(&ofn)) return false;
    fileName_ = file.data();
    filterIndex_ = static_cast<int>(ofn.nFilterIndex);
    return true;
}

OpenDialog::OpenDialog(Form* owner, std::wstring name)
    : FileDialog(owner, std::move(name), ComponentKind::OpenDialog) {}

bool OpenDialog::Execute() { return Run("GetOpenFileNameW", OFN_FILEMUSTEXIST, nullptr); }

SaveDialog::SaveDialog(Form* owner, std::wstring name)
    : FileDialog(owner, std::move(name), ComponentKind::SaveDialog) {}

bool SaveDialog::Execute() {
    return Run("GetSaveFileNameW", OFN_OVERWRITEPROMPT,
               defaultExtension_.empty() ? nullptr : defaultExtension_.c_str());
}
