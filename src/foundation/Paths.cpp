#include "foundation/Paths.h"

#include <random>

#include "base/Handles.h"

int ClassifyWindowsVersion(DWORD platformId, DWORD major, DWORD minor, const std::wstring& csd) {
    if (platformId == VER_PLATFORM_WIN32_WINDOWS) {
        if (major != 4) return -1;
        switch (minor) {
            case 0: return 0;
            case 10: return (csd.size() > 1 && csd[1] == L'A') ? 2 : 1;
            case 90: return 3;
            default: return -1;
        }
    }
    if (platformId == VER_PLATFORM_WIN32_NT) {
        if (major <= 4) return 4;
        if (major == 5 && minor == 0) return 5;
        if (major == 5 && minor == 1) return 6;
        return 7;
    }
    return -1;
}

int GetWindowsVersion() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExW(&info)) return -1;
#pragma GCC diagnostic pop
    return ClassifyWindowsVersion(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion,
                                  info.szCSDVersion);
}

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

void ListFiles(const std::wstring& folder, StringList& list, const std::wstring& mask) {
    WIN32_FIND_DATAW data;
    UniqueFind find(FindFirstFileW((folder + mask).c_str(), &data));
    if (!find) return;
    do {
        // Folders carry other bits too (read-only, not indexed): any directory is skipped.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        list.emplace_back(data.cFileName);
    } while (FindNextFileW(find.get(), &data));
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

bool FileExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring ExtractFileName(const std::wstring& path) {
    size_t p = path.find_last_of(L"\\/:");
    return p == std::wstring::npos ? path : path.substr(p + 1);
}

std::wstring ExtractFilePath(const std::wstring& path) {
    size_t p = path.find_last_of(L"\\/:");
    return p == std::wstring::npos ? L"" : path.substr(0, p + 1);
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

int RandomIndex(size_t count) {
    static std::mt19937 generator(static_cast<unsigned>(GetTickCount64()) ^
                                  static_cast<unsigned>(GetCurrentProcessId()));
    return static_cast<int>(std::uniform_int_distribution<size_t>(0, count - 1)(generator));
}
