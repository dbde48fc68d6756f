#include "foundation/LogonEntry.h"

#include <windows.h>

#include <optional>
#include <string>

#include "base/Errors.h"
#include "base/Handles.h"
#include "foundation/FileSystem.h"
#include "foundation/Paths.h"

namespace {
// The program a Run value's data starts: the quoted path, or all up to the first
// blank when unquoted.
std::wstring ProgramOf(const std::wstring& data) {
    if (!data.empty() && data.front() == L'"') {
        const size_t end = data.find(L'"', 1);
        return data.substr(1, end == std::wstring::npos ? std::wstring::npos : end - 1);
    }
    return data.substr(0, data.find(L' '));
}

// The text of a Run value; nullopt when it is missing or no text.
std::optional<std::wstring> ReadRunValue(HKEY root, const std::wstring& name) {
    DWORD size = 0;
    if (RegGetValueW(root, RunKeyPath, name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (RegGetValueW(root, RunKeyPath, name.c_str(), RRF_RT_REG_SZ, nullptr, data.data(), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    data.resize(wcsnlen(data.c_str(), data.size()));
    return data;
}
}  // namespace

bool RemoveRunValueFor(const std::wstring& program) {
    const std::wstring valueName = ExtractFileName(program);
    const std::optional<std::wstring> data = ReadRunValue(HKEY_CURRENT_USER, valueName);
    if (!data || !SameText(ProgramOf(*data), program)) return false;
    UniqueHKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, RunKeyPath, 0, KEY_SET_VALUE, key.put()) != ERROR_SUCCESS)
        return false;
    const LSTATUS deleted = RegDeleteValueW(key.get(), valueName.c_str());
    if (deleted != ERROR_SUCCESS) TraceSystemError(L"Cannot delete the logon entry", deleted);
    return deleted == ERROR_SUCCESS;
}

bool MachineStartsAtLogon() {
    const std::wstring exe = GetExeFileName();
    const std::optional<std::wstring> data = ReadRunValue(HKEY_LOCAL_MACHINE, ExtractFileName(exe));
    return data && SameText(ProgramOf(*data), exe);
}

void WriteRunValue(bool autoRun) {
    if (IsMachineWideInstallation()) {
        RemoveRunValueFor(GetExeFileName());
        return;
    }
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
