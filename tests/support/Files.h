// Files and temporary folders for tests, and copies of this build's installation.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "base/Handles.h"

namespace test {

std::wstring Widen(const std::string& s);
std::string Narrow(const std::wstring& s);

// A fresh folder below the temp folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::wstring& Path() const { return path_; }  // ends with a backslash
    std::wstring operator/(const std::wstring& name) const { return path_ + name; }

private:
    std::wstring path_;
};

void RemoveTree(const std::wstring& path);
void CreateFolders(const std::wstring& path);
// Bytes as they stand (ANSI text, binary junk).
void WriteFileBytes(const std::wstring& path, const std::string& bytes);
std::string ReadFileBytes(const std::wstring& path);
// The file open for reading, shared only with readers: while held, nobody may
// write, rename, delete or replace it. Empty when it cannot be opened so.
UniqueFile HoldForReading(const std::wstring& path);
// Text as the bytes of a UTF-16LE file with its byte-order mark.
std::string Utf16FileBytes(const std::wstring& text);
bool PathExists(const std::wstring& path);
void CopyTree(const std::wstring& from, const std::wstring& to);
// Every file below a folder, by its path relative to the folder, with its bytes.
std::map<std::wstring, std::string> FilesBelow(const std::wstring& folder);

std::wstring EnvVar(const wchar_t* name);
std::wstring UnixToWindowsPath(const std::wstring& unixPath);
// The staged installation folder of this build (dist/x64).
std::wstring DistDir();
// What a run of the programs leaves in an installation folder and no package ships:
// settings, the record of rests, the Updater's working files (by relative path).
bool MadeByARun(const std::wstring& name);
// A shell folder's path (CSIDL_...), "" when it has none.
std::wstring ShellFolder(int csidl);
// A copy of the staged installation folder in a temporary folder.
void CopyInstallation(const TempDir& dir);
// Deletes the files of the copy's Music folder, so a test sees only the pieces it adds.
void EmptyMusicFolder(const TempDir& dir);

// The SID of the user this process runs as, as SDDL text ("S-1-5-21-...").
std::wstring CurrentUserSid();
// Gives a folder the DACL of an SDDL text ("D:P(A;OICI;FA;;;SY)..."), not inherited;
// false when the text or the call fails. Wine 8 keeps only what Unix modes can
// say: whether Everyone may write.
bool SetFolderDacl(const std::wstring& folder, const std::wstring& sddl);
// A folder's owner and DACL as SDDL text, as the system reads them back ("" when
// it cannot).
std::wstring FolderSecurity(const std::wstring& folder);

}  // namespace test
