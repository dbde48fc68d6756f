// The Updater's entry helpers: the silent-run switch and the hand-over to
// Update.bat, which swaps in the new Updater once this one has ended.
#pragma once

#include <string>

inline constexpr wchar_t UpdateBatchName[] = L"Update.bat";

// The first parameter of the command line (after the program) is "/silent", in
// any letter case; further parameters are ignored.
bool IsSilentRun(const std::wstring& commandLine);

// The batch, with CR LF line ends. It names no absolute path: it runs with the
// installation folder as its working directory, so no folder name (OEM code page,
// "%", "&") ever passes through cmd's parser. It waits, bounded, until the old
// Updater.exe can be replaced, and starts the new one only once it is in place.
std::string UpdateBatchText();
// Writes folder + Update.bat (folder ends with a backslash); throws TarvelError.
void WriteUpdateBatch(const std::wstring& folder);
// Starts Update.bat hidden with folder as the working directory, without waiting.
bool StartUpdateBatch(const std::wstring& folder);
