// WinVerifyTrust, looked up in wintrust.dll on first use rather than imported, so
// the DLL is never found through the program's folder at start; and its
// verification state as an owned object.
#pragma once

#include <windows.h>
// clang-format off
#include <wincrypt.h>
#include <softpub.h>
#include <wintrust.h>
// clang-format on

#include <string>

namespace wintrust {

// The system's calls; a missing function answers as a failed call
// (HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), or null).
LONG WinVerifyTrust(HWND window, GUID* action, LPVOID data);
CRYPT_PROVIDER_DATA* WTHelperProvDataFromStateData(HANDLE state);

// One Authenticode verification of a file's embedded signature (its hash and the
// signature itself; revocation and the chain are judged by our own chain code),
// read through `file`, an open handle the caller holds so that the bytes checked
// are the bytes it keeps. The state is opened with WTD_STATEACTION_VERIFY when
// the object is made and always closed (WTD_STATEACTION_CLOSE) when it goes.
class FileVerification {
public:
    FileVerification(HANDLE file, const std::wstring& path);
    ~FileVerification();
    FileVerification(const FileVerification&) = delete;
    FileVerification& operator=(const FileVerification&) = delete;

    LONG Status() const { return status_; }
    // The providers' own record of the verification; null when there is none.
    const CRYPT_PROVIDER_DATA* Provider() const;

private:
    std::wstring path_;
    GUID action_ = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_FILE_INFO fileInfo_{};
    WINTRUST_DATA data_{};
    LONG status_ = 0;
};

}  // namespace wintrust
