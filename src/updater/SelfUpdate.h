// The Updater's entry helpers: the silent-run switch and the hand-over to
// Update.bat, which swaps in the new Updater once this one has ended.
#pragma once

#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "updater/CatalogueEvaluation.h"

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
// Starts Update.bat hidden with folder as the working directory, without waiting;
// throws TarvelError when it cannot be started.
void StartUpdateBatch(const std::wstring& folder);

// The "<target>.tmp" files that a run ended before its files were in place leaves:
// the programs' and those of every file the last verified catalogue names, by
// their exact names (anything else beside them, in Music\ above all, is the
// user's). Updater.exe.tmp stays while Update.bat, which moves it in place, exists.
std::vector<std::wstring> LeftoverTemporaries(const InstallationLayout& layout,
                                              const IniFile& lastCatalogue);
// Deletes those of them that exist, with the catalogue the last check kept
// (layout.appDir + Update.ini); one that cannot be deleted waits for the next run.
void RemoveLeftoverTemporaries(const InstallationLayout& layout);
