// The installation's layout and the system's folders: where each kind of file lives.
#pragma once

#include <windows.h>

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
std::wstring GetMusicDir();
std::wstring GetMusicInfoDir();
std::wstring GetHelpDir();
bool GetLoginUserName(std::wstring& name);
std::wstring SettingsFileNameFor(const std::wstring& appDir, bool haveUser,
                                 const std::wstring& userName);
std::wstring GetSettingsFileName();
StringList ListLanguages();
