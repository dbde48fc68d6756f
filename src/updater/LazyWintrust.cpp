#include "updater/LazyWintrust.h"

#include "base/LazyImport.h"

namespace wintrust {
namespace {
constexpr wchar_t kDll[] = L"wintrust.dll";
}  // namespace

LONG WinVerifyTrust(HWND window, GUID* action, LPVOID data) {
    static const LazyImport<decltype(::WinVerifyTrust)> fn{kDll, "WinVerifyTrust"};
    if (fn) return fn.get()(window, action, data);
    SetLastError(ERROR_PROC_NOT_FOUND);
    return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
}

CRYPT_PROVIDER_DATA* WTHelperProvDataFromStateData(HANDLE state) {
    static const LazyImport<decltype(::WTHelperProvDataFromStateData)> fn{
        kDll, "WTHelperProvDataFromStateData"};
    if (fn) return fn.get()(state);
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

FileVerification::FileVerification(HANDLE file, const std::wstring& path) : path_(path) {
    fileInfo_.cbStruct = sizeof(fileInfo_);
    fileInfo_.pcwszFilePath = path_.c_str();
    fileInfo_.hFile = file;
    data_.cbStruct = sizeof(data_);
    data_.dwUIChoice = WTD_UI_NONE;
    data_.fdwRevocationChecks = WTD_REVOKE_NONE;
    data_.dwUnionChoice = WTD_CHOICE_FILE;
    data_.pFile = &fileInfo_;
    data_.dwStateAction = WTD_STATEACTION_VERIFY;
    data_.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;
    status_ = wintrust::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
}

FileVerification::~FileVerification() {
    // Also after a failed verification: the providers may have kept state.
    data_.dwStateAction = WTD_STATEACTION_CLOSE;
    wintrust::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
}

const CRYPT_PROVIDER_DATA* FileVerification::Provider() const {
    return data_.hWVTStateData ? wintrust::WTHelperProvDataFromStateData(data_.hWVTStateData)
                               : nullptr;
}

}  // namespace wintrust
