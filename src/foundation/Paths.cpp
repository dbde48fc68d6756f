#include "foundation/Paths.h"

#include <shlobj.h>

#include "base/LazyImport.h"
#include "foundation/RestRecord.h"
#include "foundation/WindowsVersion.h"

namespace {
template <typename Fn>
std::wstring SystemFolder(Fn fn) {
    wchar_t buffer[256];
    UINT n = fn(buffer, 256);
    if (n == 0 || n >= 256) return L"";
    return std::wstring(buffer, n);
}

std::wstring MachineWideOr(const std::wstring& userDir, const std::wstring& installationDir);

std::wstring WithBackslash(std::wstring path) {
    if (path.empty() || path.back() != L'\\') path += L'\\';
    return path;
}
}  // namespace

std::wstring GetWindowsDir() { return SystemFolder(GetWindowsDirectoryW); }
std::wstring GetSystemDir() { return SystemFolder(GetSystemDirectoryW); }

std::wstring ScreenSaverDirFor(int windowsVersion, const std::wstring& windowsDir,
                               const std::wstring& systemDir) {
    return WithBackslash(windowsVersion >= 4 ? systemDir : windowsDir);
}

std::wstring GetScreenSaverDir() {
    return ScreenSaverDirFor(GetWindowsVersion(), GetWindowsDir(), GetSystemDir());
}

std::wstring GetExeFileName() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

namespace {
std::wstring appDirOverride;
}

void SetAppDirOverride(const std::wstring& folder) { appDirOverride = folder; }

std::wstring GetAppDir() {
    return appDirOverride.empty() ? ExtractFilePath(GetExeFileName()) : appDirOverride;
}
std::wstring GetLanguageDir() { return GetAppDir() + L"Language\\"; }
std::wstring GetMusicDir() { return GetAppDir() + L"Music\\"; }
std::wstring GetMusicInfoDir() { return GetMusicDir() + L"Info\\"; }
std::wstring GetHelpDir() { return GetAppDir() + L"Help\\"; }

bool GetLoginUserName(std::wstring& name) {
    name.clear();
    DWORD size = 0;
    GetUserNameW(nullptr, &size);
    if (size == 0) return false;
    std::wstring buffer(size, L'\0');
    if (!GetUserNameW(buffer.data(), &size)) return false;
    buffer.resize(wcsnlen(buffer.c_str(), buffer.size()));
    name = buffer;
    return true;
}

std::wstring SettingsFileNameFor(const std::wstring& appDir, bool haveUser,
                                 const std::wstring& userName) {
    if (!haveUser) return appDir + L"Tarvel.ini";
    return appDir + L"Tarvel - " + userName + L".ini";
}

std::wstring GetSettingsFileName() {
    std::wstring user;
    bool ok = GetLoginUserName(user);
    return SettingsFileNameFor(MachineWideOr(GetRoamingUserDir(), GetAppDir()), ok, user);
}

std::wstring GetRecordFileName() {
    const std::wstring beside = RecordFileNameFor(GetSettingsFileName());
    return MachineWideOr(GetLocalUserDir(), ExtractFilePath(beside)) + ExtractFileName(beside);
}

namespace {
std::optional<bool> machineWideOverride;
std::wstring roamingOverride;
std::wstring localOverride;

std::wstring KnownFolder(const KNOWNFOLDERID& id) {
    // The memory the shell hands back belongs to the COM allocator; ole32 is loaded
    // only for the few programs that ask.
    static const LazyImport<decltype(::CoTaskMemFree)> release{L"ole32.dll", "CoTaskMemFree"};
    PWSTR path = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
    std::wstring result = SUCCEEDED(hr) && path ? std::wstring(path) : std::wstring();
    if (path && release) release.get()(path);
    return result.empty() ? result : WithBackslash(result) + L"Tarvel\\";
}
}  // namespace

bool ReadMachineWideMarker() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    // The program's own registry view: the package writes the view its programs read.
    const LSTATUS status = RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Tarvel", L"MachineWide",
                                        RRF_RT_REG_DWORD, nullptr, &value, &size);
    return status == ERROR_SUCCESS && value == 1;
}

namespace {
std::wstring MachineWideOr(const std::wstring& userDir, const std::wstring& installationDir) {
    // Without a folder of the user's nothing goes to a path relative to wherever the
    // program happens to run: the installation's folder then, whose refusal is reported.
    return IsMachineWideInstallation() && !userDir.empty() ? userDir : installationDir;
}
}  // namespace

bool IsMachineWideInstallation() {
    if (machineWideOverride) return *machineWideOverride;
    static const bool marker = ReadMachineWideMarker();
    return marker;
}

void SetMachineWideOverride(std::optional<bool> machineWide) { machineWideOverride = machineWide; }

void SetUserDirsOverride(const std::wstring& roaming, const std::wstring& local) {
    roamingOverride = roaming;
    localOverride = local;
}

std::wstring GetRoamingUserDir() {
    return roamingOverride.empty() ? KnownFolder(FOLDERID_RoamingAppData) : roamingOverride;
}

std::wstring GetLocalUserDir() {
    return localOverride.empty() ? KnownFolder(FOLDERID_LocalAppData) : localOverride;
}

std::wstring GetUserMusicDir() {
    const std::wstring roaming = GetRoamingUserDir();
    return MachineWideOr(roaming.empty() ? roaming : roaming + L"Music\\", GetMusicDir());
}

StringList GetMusicDirs() {
    StringList dirs{GetMusicDir()};
    const std::wstring user = GetUserMusicDir();
    if (!SameText(user, dirs.front())) dirs.push_back(user);
    return dirs;
}

StringList ListMusic() {
    StringList names;
    for (const std::wstring& dir : GetMusicDirs()) {
        StringList files;
        ListFiles(dir, files, L"*.*");
        for (const std::wstring& file : files)
            if (!HoldsName(names, file)) names.push_back(file);
    }
    return names;
}

std::wstring FindMusic(const std::wstring& name) {
    if (name.empty()) return L"";
    for (const std::wstring& dir : GetMusicDirs())
        if (FileExists(dir + name)) return dir + name;
    return L"";
}

StringList ListLanguages() {
    StringList list;
    ListFiles(GetLanguageDir(), list, L"*.ini");
    for (auto& name : list) {
        size_t dot = name.rfind(L'.');
        if (dot != std::wstring::npos) name.erase(dot);
    }
    return list;
}
