// Paths, language names, the message table and the small shell helpers that
// both programs share.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "ApplicationWindow.h"

using StringList = std::vector<std::wstring>;

// ---- Installation layout and paths -------------------------------------------------
int ClassifyWindowsVersion(DWORD platformId, DWORD major, DWORD minor, const std::wstring& csd);
int GetWindowsVersion();
std::wstring GetWindowsDir();
std::wstring GetSystemDir();
std::wstring ScreenSaverDirFor(int windowsVersion, const std::wstring& windowsDir,
                               const std::wstring& systemDir);
std::wstring GetScreenSaverDir();
std::wstring GetExeFileName();
std::wstring GetAppDir();
// Tests point the installation folder at a temporary copy; empty restores it.
void SetAppDirOverride(const std::wstring& folderWithBackslash);
std::wstring GetLanguageDir();
std::wstring GetMusicDir();
std::wstring GetMusicInfoDir();
std::wstring GetHelpDir();
bool GetLoginUserName(std::wstring& name);
std::wstring SettingsFileNameFor(const std::wstring& appDir, bool haveUser,
                                 const std::wstring& userName);
std::wstring GetSettingsFileName();
void ListFiles(const std::wstring& folder, StringList& list, const std::wstring& mask);
StringList ListLanguages();

bool FileExists(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);
std::wstring ExtractFileName(const std::wstring& path);
std::wstring ExtractFilePath(const std::wstring& path);  // folder part with its backslash
bool SameText(const std::wstring& a, const std::wstring& b);
// A uniformly chosen index below count (count > 0), from a generator seeded
// from the clock once per process.
int RandomIndex(size_t count);

// ---- Language names ---------------------------------------------------------------
extern std::wstring CurrentLanguage;
std::wstring LanguageCode(const std::wstring& languageName);
std::wstring ChooseDefaultLanguage(LANGID langId, const std::wstring& systemName,
                                   const StringList& languages);
std::wstring GetDefaultLanguage();

// ---- Message table ----------------------------------------------------------------
extern std::wstring MsgTarvelTitle, MsgError, MsgAlert, MsgTimeLeft, MsgTimeOut, MsgPostponesLeft, MsgAwayCounted, MsgRestWaits, MsgFilter,
    MsgMusicExists, MsgDeleteMusic, MsgRestoreDefault, MsgHotKeyRegisterFailed, MsgNoHelpFile,
    MsgNoMusicFile, MsgNoUpdater, MsgUpdaterTitle, MsgNoNewVersion, MsgCheckingNew,
    MsgUpdateUpdaterFirst, MsgRestartTarvel, MsgDownloading, MsgUpdateSuccess, MsgUpdateFailure,
    MsgFinished, MsgNetworkError, MsgCatalogueNotTrusted, MsgCertificateRefused, MsgCatalogueOutdated, MsgNoCatalogueKey, MsgCreateError;
void LoadMessages(const std::wstring& language);
// The message table's keys with their built-in texts, in the table's order.
std::vector<std::pair<std::wstring, std::wstring>> BuiltInMessages();
bool MessagesLoaded();

// ---- Screen-saver, monitor and shell helpers --------------------------------------
// Both send to the application window (ApplicationWindow.h).
void TurnMonitorOff();
void TurnMonitorOn();
// Hook for tests: called after every wait slice that timed out.
using WaitSliceObserver = void (*)();
void SetWaitSliceObserver(WaitSliceObserver observer);
bool ShellExecuteAndWait(const std::wstring& file, const std::wstring& parameters);
void RunScreenSaver(const std::wstring& file, bool& ended);
std::wstring ConfigureScreenSaverCommand(const std::wstring& file, HWND parent);
void ConfigureScreenSaver(const std::wstring& file, HWND parent);
std::wstring GetFileDisplayName(const std::wstring& path);
std::wstring GetCurrentScreenSaver();
// The screen savers Tarvel offers, as full paths: those of the installation folder
// (Tarvel's own) and those of the system's screen-saver folder, one for each name
// (the installation's copy where both folders hold it), in no set order.
StringList ListScreenSavers();
// Starts a command line with the given show state (and working folder, when not
// empty) without waiting for it; false when it could not be started.
bool StartProgram(std::wstring commandLine, const std::wstring& workingDir, WORD show,
                  DWORD creationFlags = 0);
