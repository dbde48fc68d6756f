#include "Utilities.h"

#include <shellapi.h>
#include <winver.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string_view>

#include "Errors.h"
#include "Handles.h"
#include "IniFile.h"
#include "MessagePump.h"
#include "Numbers.h"

// ---- Installation layout and paths -------------------------------------------------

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

// ---- Language names ---------------------------------------------------------------

std::wstring CurrentLanguage;

std::wstring LanguageCode(const std::wstring& languageName) {
    return languageName.size() < 4 ? languageName : languageName.substr(languageName.size() - 4);
}

std::wstring ChooseDefaultLanguage(LANGID langId, const std::wstring& systemName,
                                   const StringList& languages) {
    const std::wstring id = std::to_wstring(langId);
    for (const auto& name : languages)
        if (name.find(id) != std::wstring::npos) return name;
    return systemName + L" - " + id;
}

std::wstring GetDefaultLanguage() {
    LANGID id = GetSystemDefaultLangID();
    wchar_t name[50] = L"";
    VerLanguageNameW(id, name, 50);
    return ChooseDefaultLanguage(id, name, ListLanguages());
}

// ---- Message table ----------------------------------------------------------------

std::wstring MsgTarvelTitle, MsgError, MsgAlert, MsgTimeLeft, MsgTimeOut, MsgPostponesLeft, MsgAwayCounted, MsgRestWaits, MsgFilter,
    MsgMusicExists, MsgDeleteMusic, MsgRestoreDefault, MsgHotKeyRegisterFailed, MsgNoHelpFile,
    MsgNoMusicFile, MsgNoUpdater, MsgUpdaterTitle, MsgNoNewVersion, MsgCheckingNew,
    MsgUpdateUpdaterFirst, MsgRestartTarvel, MsgDownloading, MsgUpdateSuccess, MsgUpdateFailure,
    MsgFinished, MsgNetworkError, MsgCatalogueNotTrusted, MsgCertificateRefused, MsgCatalogueOutdated, MsgNoCatalogueKey, MsgCreateError;

namespace {
struct MessageEntry {
    const wchar_t* key;
    const wchar_t* text;
    std::wstring* entry;
};

const MessageEntry kMessages[] = {
    {L"MsgTarvelTitle", L"Tarvel", &MsgTarvelTitle},
    {L"MsgError", L"Error", &MsgError},
    {L"MsgAlert", L"Alert", &MsgAlert},
    {L"MsgTimeLeft", L" left", &MsgTimeLeft},
    {L"MsgTimeOut", L"Have a rest!", &MsgTimeOut},
    // %d stands for the number of postponements left in the work period.
    {L"MsgPostponesLeft", L"%d left", &MsgPostponesLeft},
    {L"MsgAwayCounted", L"Your time away counted as a rest.", &MsgAwayCounted},
    {L"MsgRestWaits", L"The rest waits for the presentation or full-screen program.",
     &MsgRestWaits},
    {L"MsgFilter", L"All supported files", &MsgFilter},
    {L"MsgMusicExists", L"Music already exists.", &MsgMusicExists},
    {L"MsgDeleteMusic", L"Are you sure to delete seleted music?", &MsgDeleteMusic},
    {L"MsgRestoreDefault", L"Are you sure to restore default settings of all pages?",
     &MsgRestoreDefault},
    {L"MsgHotKeyRegisterFailed", L"Hot key register failed.", &MsgHotKeyRegisterFailed},
    {L"MsgNoHelpFile", L"Help file missing!", &MsgNoHelpFile},
    {L"MsgNoMusicFile", L"Music file(s) missing!", &MsgNoMusicFile},
    {L"MsgNoUpdater", L"Updater missing!", &MsgNoUpdater},
    {L"MsgUpdaterTitle", L"Updater", &MsgUpdaterTitle},
    {L"MsgNoNewVersion", L"You are using the latest version.", &MsgNoNewVersion},
    {L"MsgCheckingNew", L"Checking new components...", &MsgCheckingNew},
    {L"MsgUpdateUpdaterFirst",
     L"Updater will restart after updating. Pleas check for new components again!",
     &MsgUpdateUpdaterFirst},
    {L"MsgRestartTarvel", L"Tarvel will be updated and restarted!", &MsgRestartTarvel},
    {L"MsgDownloading", L"Downloading ", &MsgDownloading},
    {L"MsgUpdateSuccess", L"Success!", &MsgUpdateSuccess},
    {L"MsgUpdateFailure", L"Failure!", &MsgUpdateFailure},
    {L"MsgFinished", L"Finished!", &MsgFinished},
    {L"MsgNetworkError", L"Network error! Please try again later.", &MsgNetworkError},
    {L"MsgCatalogueNotTrusted", L"Update list failed its authenticity check!", &MsgCatalogueNotTrusted},
    {L"MsgCertificateRefused", L"The server's certificate was refused!", &MsgCertificateRefused},
    {L"MsgCatalogueOutdated", L"Update list is older than one used before!", &MsgCatalogueOutdated},
    {L"MsgNoCatalogueKey", L"This Updater cannot verify update lists!", &MsgNoCatalogueKey},
    {L"MsgCreateError", L"Cannot create ", &MsgCreateError},
};

bool messagesLoaded = false;
}  // namespace

void LoadMessages(const std::wstring& language) {
    IniFile file(GetLanguageDir() + language + L".ini");
    for (const auto& m : kMessages) *m.entry = file.ReadString(L"Message", m.key, m.text);
    messagesLoaded = true;
}

bool MessagesLoaded() { return messagesLoaded; }

std::vector<std::pair<std::wstring, std::wstring>> BuiltInMessages() {
    std::vector<std::pair<std::wstring, std::wstring>> table;
    for (const auto& m : kMessages) table.emplace_back(m.key, m.text);
    return table;
}

// ---- Screen-saver, monitor and shell helpers --------------------------------------

namespace {
WaitSliceObserver waitSliceObserver = nullptr;
}  // namespace

void TurnMonitorOff() {
    SendMessageW(GetApplicationWindow(), WM_SYSCOMMAND, SC_MONITORPOWER, 2);
}

void TurnMonitorOn() {
    SendMessageW(GetApplicationWindow(), WM_SYSCOMMAND, SC_MONITORPOWER, static_cast<LPARAM>(-1));
}

void SetWaitSliceObserver(WaitSliceObserver observer) { waitSliceObserver = observer; }

bool ShellExecuteAndWait(const std::wstring& file, const std::wstring& parameters) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_DDEWAIT;
    info.hwnd = GetActiveWindow();
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) return false;
    UniqueHandle process(info.hProcess);
    if (!process) return true;
    while (WaitForSingleObject(process.get(), 50) == WAIT_TIMEOUT) {
        if (waitSliceObserver) waitSliceObserver();
        // A program asked to quit stops waiting; the started program runs on.
        if (!ProcessMessages()) return false;
    }
    return true;
}

void RunScreenSaver(const std::wstring& file, bool& ended) {
    ended = ShellExecuteAndWait(file, L"/S");
}

std::wstring ConfigureScreenSaverCommand(const std::wstring& file, HWND parent) {
    return L"\"" + file + L"\" /C " +
           std::to_wstring(static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(parent)));
}

void ConfigureScreenSaver(const std::wstring& file, HWND parent) {
    StartProgram(ConfigureScreenSaverCommand(file, parent), L"", SW_SHOW, 0);
}

std::wstring GetFileDisplayName(const std::wstring& path) {
    SHFILEINFOW info{};
    if (SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME))
        return info.szDisplayName;
    return path;
}

StringList ListScreenSavers() {
    StringList own, system, paths;
    ListFiles(GetAppDir(), own, L"*.scr");
    ListFiles(GetScreenSaverDir(), system, L"*.scr");
    for (const std::wstring& name : own) paths.push_back(GetAppDir() + name);
    for (const std::wstring& name : system)
        if (std::none_of(own.begin(), own.end(), [&](const std::wstring& o) { return SameText(o, name); }))
            paths.push_back(GetScreenSaverDir() + name);
    return paths;
}

std::wstring GetCurrentScreenSaver() {
    wchar_t value[MAX_PATH] = L"";
    GetPrivateProfileStringW(L"boot", L"SCRNSAVE.EXE", L"", value, MAX_PATH, L"system.ini");
    const std::wstring configured = value;
    // Nothing configured names no file: the shell (and the OLE it loads) is not asked.
    if (configured.empty()) return L"";
    const std::wstring folder = GetScreenSaverDir();
    std::wstring name = GetFileDisplayName(configured);
    if (!name.empty() && FileExists(folder + name)) return name;
    // The shell hides known extensions ("Mystify" for Mystify.scr): use the file
    // name itself when the value names a file of the screen-saver folder.
    const std::wstring dir = ExtractFilePath(configured);
    name = ExtractFileName(configured);
    if (!name.empty() && (dir.empty() || SameText(dir, folder)) && FileExists(folder + name))
        return name;
    return L"";
}

int RandomIndex(size_t count) {
    static std::mt19937 generator(static_cast<unsigned>(GetTickCount64()) ^
                                  static_cast<unsigned>(GetCurrentProcessId()));
    return static_cast<int>(std::uniform_int_distribution<size_t>(0, count - 1)(generator));
}

bool StartProgram(std::wstring commandLine, const std::wstring& workingDir, WORD show,
                  DWORD creationFlags) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = show;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, creationFlags, nullptr,
                        workingDir.empty() ? nullptr : workingDir.c_str(), &startup, &process))
        return false;
    UniqueHandle thread(process.hThread), handle(process.hProcess);
    return true;
}
