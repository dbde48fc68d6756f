// Who may change a folder, read from its security descriptor. Programs the
// Updater installs run from the installation folder and load from it, so a
// folder another user may write would let that user replace them.
#pragma once

#include <windows.h>

#include <string>

// True when anyone besides the current user, SYSTEM, Administrators,
// TrustedInstaller and CREATOR OWNER may change the folder: an allowing entry of
// its DACL (inherit-only ones too, as they give the files made in it) grants
// such a SID write, append (add a folder), delete, delete-child, WRITE_DAC,
// WRITE_OWNER, GENERIC_WRITE or GENERIC_ALL; or the folder has no DACL (everyone
// may do everything); or its owner is such a SID (an owner may always rewrite the
// DACL). Throws TarvelError when the folder's security cannot be read.
bool OthersMayChangeFolder(const std::wstring& folder);
// The same judgement of a security descriptor that holds owner and DACL.
bool OthersMayChange(PSECURITY_DESCRIPTOR descriptor);
