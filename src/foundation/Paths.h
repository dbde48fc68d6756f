// The installation's layout and the system's folders, and the small file and
// name helpers both programs share.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

using StringList = std::vector<std::wstring>;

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
