// The installation's layout and the system's folders: where each kind of file lives.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "foundation/FileSystem.h"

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
// The music that comes with the installation.
std::wstring GetMusicDir();
std::wstring GetMusicInfoDir();
std::wstring GetHelpDir();
bool GetLoginUserName(std::wstring& name);
std::wstring SettingsFileNameFor(const std::wstring& appDir, bool haveUser,
                                 const std::wstring& userName);
// The settings file: beside the programs, or in the user's roaming folder when
// Tarvel is installed for the whole machine.
std::wstring GetSettingsFileName();
// The record of rests: beside the settings file, or in the user's local folder when
// Tarvel is installed for the whole machine.
std::wstring GetRecordFileName();

// True when the machine's installer put Tarvel there for every user: the value
// MachineWide=1 under HKLM\Software\Tarvel says so (read once), never the folder's
// rights. Such an installation is not the user's to change: what the user writes
// goes to the user's own folders below.
bool IsMachineWideInstallation();
// The marker as the registry holds it now, uncached.
bool ReadMachineWideMarker();
// Tests decide it; nullopt returns to the marker.
void SetMachineWideOverride(std::optional<bool> machineWide);
// %APPDATA%\Tarvel\ and %LOCALAPPDATA%\Tarvel\ (empty when the system names none).
std::wstring GetRoamingUserDir();
std::wstring GetLocalUserDir();
// Tests point both at temporary folders; empty strings restore the system's.
void SetUserDirsOverride(const std::wstring& roamingWithBackslash,
                         const std::wstring& localWithBackslash);
// Where the user's added music goes: the installation's Music folder, or the
// user's own one when Tarvel is installed for the whole machine.
std::wstring GetUserMusicDir();
// Every folder music is chosen from, the installation's first, each once.
StringList GetMusicDirs();
// The names of the music in those folders, each name once, the installation's first.
StringList ListMusic();
// The path of a piece by its name: in the first of those folders that holds it;
// empty when none does.
std::wstring FindMusic(const std::wstring& name);
StringList ListLanguages();
