// A desk that had Tarvel's per-user setup when the machine's package arrived: the
// installation for the whole machine takes over the user's settings and record once,
// and the per-user copy no longer starts at logon, so that only one Tarvel does (the
// single-instance mutex, the same name for both, keeps two from running at once).
#pragma once

#include <windows.h>

#include <string>

// The key the per-user setup writes its uninstall entry under, in HKEY_CURRENT_USER.
inline constexpr wchar_t PerUserUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarvel";

// The folder an uninstall entry's InstallLocation names, with its backslash; empty
// when there is no entry or it names no folder that exists.
std::wstring PerUserInstallationDir(HKEY root, const wchar_t* keyPath);

// In an installation for the whole machine, with perUserDir the per-user copy's
// folder (not this installation's): removes the user's logon entry that starts the
// copy, and, while the user has no settings file of this installation yet, copies
// the copy's settings file and record of rests of the same names. True when the
// settings were taken over. Never throws.
bool AdoptPerUserCopy(const std::wstring& perUserDir) noexcept;
