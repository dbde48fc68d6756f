#include "foundation/LogonEntry.h"

#include <windows.h>

#include <string>

#include "base/Errors.h"
#include "base/Handles.h"
#include "foundation/FileSystem.h"
#include "foundation/Paths.h"

void WriteRunValue(bool autoRun) {
    UniqueHKey key;
    try {
        ThrowIfWin32Error(RegCreateKeyExW(HKEY_CURRENT_USER, RunKeyPath, 0, nullptr, 0,
                                          KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
                          L"Cannot open the key of the logon entry");
    } catch (const TarvelError&) {
        // Without the key there is no entry to keep in step; the settings stay saved.
        TraceSwallowedError(L"writing the logon entry");
        return;
    }
    const std::wstring exe = GetExeFileName();
    const std::wstring valueName = ExtractFileName(exe);
    if (autoRun) {
        const std::wstring data = L"\"" + exe + L"\"";
        ThrowIfWin32Error(RegSetValueExW(key.get(), valueName.c_str(), 0, REG_SZ,
                                         reinterpret_cast<const BYTE*>(data.c_str()),
                                         static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
                          L"Failed to set data for '" + valueName + L"'");
        return;
    }
    const LSTATUS deleted = RegDeleteValueW(key.get(), valueName.c_str());
    if (deleted == ERROR_FILE_NOT_FOUND) return;  // no entry was there: nothing to do
    try {
        ThrowIfWin32Error(deleted, L"Cannot delete the logon entry");
    } catch (const TarvelError&) {
        TraceSwallowedError(L"removing the logon entry");
    }
}
