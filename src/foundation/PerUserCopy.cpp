#include "foundation/PerUserCopy.h"

#include "base/Errors.h"
#include "foundation/FileSystem.h"
#include "foundation/LogonEntry.h"
#include "foundation/Paths.h"
#include "foundation/RestRecord.h"

std::wstring PerUserInstallationDir(HKEY root, const wchar_t* keyPath) {
    wchar_t buffer[MAX_PATH * 2] = L"";
    DWORD size = sizeof buffer;
    if (RegGetValueW(root, keyPath, L"InstallLocation", RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return L"";
    std::wstring dir(buffer);
    if (dir.empty() || !DirectoryExists(dir)) return L"";
    if (dir.back() != L'\\') dir += L'\\';
    return dir;
}

namespace {
// Copies from to a missing to (its folder made); an existing to stays as it is.
bool CopyIfMissing(const std::wstring& from, const std::wstring& to) {
    if (!FileExists(from) || FileExists(to)) return false;
    ForceDirectories(ExtractFilePath(to));
    const bool copied = CopyFileW(from.c_str(), to.c_str(), TRUE);
    TraceLastErrorIf(!copied, L"taking over the per-user settings");
    return copied;
}
}  // namespace

bool AdoptPerUserCopy(const std::wstring& perUserDir) noexcept {
    try {
        if (!IsMachineWideInstallation() || perUserDir.empty() || SameText(perUserDir, GetAppDir()))
            return false;
        RemoveRunValueFor(perUserDir + ExtractFileName(GetExeFileName()));
        const std::wstring settings = GetSettingsFileName();
        if (FileExists(settings)) return false;  // taken over before, or the user's own
        const std::wstring theirs = perUserDir + ExtractFileName(settings);
        // The record first: a settings file that is there means all was taken over.
        CopyIfMissing(RecordFileNameFor(theirs), GetRecordFileName());
        return CopyIfMissing(theirs, settings);
    } catch (...) {
        TraceSwallowedError(L"taking over the per-user installation");
        return false;
    }
}
