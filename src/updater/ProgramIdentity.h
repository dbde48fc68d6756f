// A signature names a publisher, not a program: whatever else we signed (the setup
// program, its uninstaller, the other program) would pass the signature check
// under any program's name. So a downloaded program or screen saver must also say
// in its own version resource that it is the file it is to replace, and be the
// version its catalogue entry gives, never older than the installed one.
#pragma once

#include <string>

// What a program's version resource says about it.
struct ProgramIdentity {
    std::wstring originalFilename, internalName, fileVersion;  // empty when not given
};

// The file's identity through its version resource (ReadVersionStrings).
ProgramIdentity ReadProgramIdentity(const std::wstring& path);

// clang-format off
enum class IdentityVerdict {
    Accepted,
    NoName,         // neither OriginalFilename nor InternalName
    OtherName,      // the name it gives is not the target's
    NoVersion,      // no FileVersion, or the catalogue gives none
    OtherVersion,   // not the version the catalogue gives
    Older,          // older than the installed file
};
// clang-format on

// The rules alone. The name is OriginalFilename when the file gives one, else
// InternalName, compared with targetName without regard to case. The version is
// the catalogue's exactly, and not older than installedVersion when that reads
// as a.b.c.d (a file without a readable version cannot hold one back).
IdentityVerdict JudgeProgramIdentity(const ProgramIdentity& file, const std::wstring& targetName,
                                     const std::wstring& catalogueVersion,
                                     const std::wstring& installedVersion);

// The downloaded file may replace target: JudgeProgramIdentity with target's file
// name and installed version. A refusal leaves a debugger line that says why.
bool IsProgramFor(const std::wstring& file, const std::wstring& target,
                  const std::wstring& catalogueVersion);

// The text reads as a version resource's four decimal fields a.b.c.d.
bool IsFileVersionText(const std::wstring& text);
// a is older than b, both read as four decimal fields a.b.c.d; false when either
// does not read so.
bool IsOlderFileVersion(const std::wstring& a, const std::wstring& b);
