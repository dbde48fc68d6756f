// The Updater's entry helpers: the silent-run switch, the leftovers of earlier
// runs and the hand-off to the Updater's own new file. A running program's file
// may be renamed but not replaced, so the running Updater becomes Updater.exe.old
// and the checked download, held from its check on, is renamed into its place
// through the very handle that holds it; the new Updater is started from there.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "foundation/IniFile.h"
#include "updater/CatalogueEvaluation.h"

// The name the running Updater's file takes while its successor takes its place;
// the next run (and the uninstaller) delete it.
inline constexpr wchar_t OldUpdaterFileName[] = L"Updater.exe.old";

// The first parameter of the command line (after the program) is "/silent", in
// any letter case; further parameters are ignored.
bool IsSilentRun(const std::wstring& commandLine);

// Runs between two steps of a hand-off, with the step's name, where another
// process could come in: the tests' way to try.
using BetweenSteps = std::function<void(const wchar_t* step)>;

// Both handles stand for one file object. (The volume's serial is not compared:
// Wine reports it as 0 for some handles to the same file; callers name files in
// one folder.)
bool SameFileObject(HANDLE a, HANDLE b);

// From held, open for reading only and sharing only reading (so nobody could
// write, rename or delete path since it was opened), to a handle of the same file
// that may rename it and still shares only reading. Empty when someone else
// holds the file for writing or deleting in the instant between, or put another
// file under its name: then nothing else of ours holds it either.
UniqueFile TakeForRenaming(const std::wstring& path, UniqueFile held,
                           const BetweenSteps& between = {});

// Renames the file open as file (with DELETE access) to path, which must not
// exist: the rename follows the handle, so no other file can be moved instead.
bool RenameOpenFile(HANDLE file, const std::wstring& path);

// The checked new Updater, in place of the running one and held, with its folder,
// so that nobody may write, rename or delete either until it has been started.
class UpdaterHandOff {
public:
    UpdaterHandOff() = default;

    // folder (ending with a backslash) holds the running Updater.exe and the
    // checked Updater.exe.tmp, which held keeps as the Installer holds a download.
    // Renames Updater.exe to Updater.exe.old, then the download to Updater.exe.
    // Throws TarvelError when a step fails, with Updater.exe put back as it was.
    static UpdaterHandOff Place(const std::wstring& folder, UniqueFile held,
                                const BetweenSteps& between = {});

    explicit operator bool() const { return static_cast<bool>(placed_); }

    // Starts the new Updater as the Updater is started by hand (no parameters, its
    // folder as the working folder) and then lets go of it. Throws TarvelError
    // when it cannot be started or the file under its name is not the one held.
    void Start();

private:
    std::wstring folder_;
    UniqueFile folderHold_, placed_;
};

// The "<target>.tmp" files that a run ended before its files were in place leaves:
// the programs' and those of every file the last verified catalogue names, by
// their exact names (anything else beside them, in Music\ above all, is the
// user's), and the Updater.exe.old an earlier hand-off left.
std::vector<std::wstring> LeftoverTemporaries(const InstallationLayout& layout,
                                              const IniFile& lastCatalogue);
// Deletes those of them that exist, with the catalogue the last check kept
// (layout.appDir + Update.ini); one that cannot be deleted (Updater.exe.old while
// the Updater that handed off is still ending) waits for the next run.
void RemoveLeftoverTemporaries(const InstallationLayout& layout);
// Deletes folder's Updater.exe.old, if there is one and its program has ended.
void RemoveOldUpdater(const std::wstring& folder);
