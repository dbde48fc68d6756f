// Which Windows runs us, in the classes the screen-saver folder depends on
// (GetScreenSaverDir, Paths.h).
#pragma once

#include <windows.h>

#include <string>

// 0 Windows 95, 1 98, 2 98 SE, 3 Me, 4 NT 4 or older, 5 2000, 6 XP, 7 anything
// newer; -1 unknown.
int ClassifyWindowsVersion(DWORD platformId, DWORD major, DWORD minor, const std::wstring& csd);
int GetWindowsVersion();
