// Whether a call is going on: Windows records, for its privacy indicator, every
// program that uses the camera or the microphone (Windows 10 1903 and later), so
// any video-call program or browser shows there without a list of names. Read
// from a registry root that is a seam: the product's is the current user's
// consent store, tests give a key of their own.
#pragma once

#include <windows.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

// The consent store under HKEY_CURRENT_USER; its "webcam" and "microphone" keys
// hold a subkey per packaged program and, under "NonPackaged", one per desktop
// program (its path with '#' for '\'), each with LastUsedTimeStart and
// LastUsedTimeStop (FILETIMEs as REG_QWORD).
inline constexpr wchar_t ConsentStorePath[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore";

// Whether a program whose entry is not one of ignoredPrograms (full paths, any
// letter case) uses the camera or the microphone now, as the store under
// root\path records it. A missing key, a value of another type or size reads as
// not in use; it never throws.
bool CameraOrMicrophoneInUse(HKEY root, const std::wstring& path,
                             std::span<const std::wstring> ignoredPrograms) noexcept;

// Tarvel's own programs in the installation folder: what they use is no call.
std::vector<std::wstring> OwnPrograms();

// The question the main form asks; the product's reads the current user's store.
using MeetingProbe = std::function<bool()>;
MeetingProbe SystemMeetingProbe();
