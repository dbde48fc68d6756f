#include "foundation/Paths.h"

#include "foundation/WindowsVersion.h"

namespace {
template <typename Fn>
std::wstring SystemFolder(Fn fn) {
    wchar_t buffer[256];
    UINT n = fn(buffer, 256);
    if (n == 0 || n >= 256) return L"";
    return std::wstring(buffer, n);
}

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
    return SettingsFileNameFor(GetAppDir(), ok, user);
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
