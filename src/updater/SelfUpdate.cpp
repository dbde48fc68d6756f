#include "updater/SelfUpdate.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "base/Errors.h"
#include "base/Handles.h"
#include "foundation/FileSystem.h"
#include "foundation/Locations.h"
#include "foundation/Paths.h"
#include "foundation/Shell.h"
#include "updater/CatalogueRules.h"

bool IsSilentRun(const std::wstring& commandLine) {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(commandLine.c_str(), &count);
    if (!args) return false;
    const bool silent = count > 1 && SameText(args[1], L"/silent");
    LocalFree(args);
    return silent;
}

bool SameFileObject(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

namespace {
void Between(const BetweenSteps& between, const wchar_t* step) {
    if (between) between(step);
}

UniqueFile OpenShared(const std::wstring& path, DWORD access, DWORD share) {
    return UniqueFile(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}
}  // namespace

UniqueFile TakeForRenaming(const std::wstring& path, UniqueFile held, const BetweenSteps& between) {
    if (!held) return {};
    // A handle may not gain DELETE access while another one refuses to share it, so
    // the hold passes through one that shares it for an instant. Whoever opens the
    // file for deleting in that instant keeps our last open out; whoever renames it
    // away leaves another file there, which the identity check tells apart.
    UniqueFile bridge = OpenShared(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
    if (!bridge || !SameFileObject(held.get(), bridge.get())) return {};
    held.reset();
    Between(between, L"bridge");
    UniqueFile renamable = OpenShared(path, GENERIC_READ | DELETE, FILE_SHARE_READ);
    if (!renamable || !SameFileObject(bridge.get(), renamable.get())) return {};
    return renamable;
}

bool RenameOpenFile(HANDLE file, const std::wstring& path) {
    const size_t bytes = path.size() * sizeof(wchar_t);
    // The structure ends in the name; the buffer is of pointers' alignment.
    std::vector<void*> buffer((sizeof(FILE_RENAME_INFO) + bytes) / sizeof(void*) + 1);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(bytes);
    path.copy(info->FileName, path.size());
    return SetFileInformationByHandle(file, FileRenameInfo, info,
                                      static_cast<DWORD>(buffer.size() * sizeof(void*)));
}

UpdaterHandOff UpdaterHandOff::Place(const std::wstring& folder, UniqueFile held,
                                     const BetweenSteps& between) {
    const std::wstring current = folder + UpdaterFileName, old = folder + OldUpdaterFileName,
                       temporary = current + L".tmp";
    UpdaterHandOff handOff;
    handOff.folder_ = folder;
    // The folder itself may be neither renamed nor deleted until the start: the
    // name the new Updater is started by stays in it.
    handOff.folderHold_.reset(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ThrowLastErrorIf(!handOff.folderHold_, L"Cannot hold the folder " + folder);
    // What an earlier hand-off left; while its Updater still runs it stays, and so
    // does this one's Updater.exe.
    if (FileExists(old)) ThrowLastErrorIf(!DeleteFileW(old.c_str()), L"Cannot delete " + old);
    handOff.placed_ = TakeForRenaming(temporary, std::move(held), between);
    if (!handOff.placed_)
        throw TarvelError(L"The checked file " + temporary + L" could not be kept");
    // A running program's file may be renamed, though never written.
    ThrowLastErrorIf(!MoveFileExW(current.c_str(), old.c_str(), MOVEFILE_WRITE_THROUGH),
                     L"Cannot rename " + current);
    Between(between, L"old renamed");
    if (!RenameOpenFile(handOff.placed_.get(), current)) {
        const DWORD error = GetLastError();
        // Whatever came under the name meanwhile gives way to the Updater that was there.
        if (!MoveFileExW(old.c_str(), current.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            ThrowSystemError(SystemErrorMessage(L"Cannot put " + temporary + L" in place", error) +
                                 L" Cannot put back " + current,
                             GetLastError());
        ThrowSystemError(L"Cannot put " + temporary + L" in place", error);
    }
    return handOff;
}

void UpdaterHandOff::Start() {
    if (!placed_) throw TarvelError(L"No new Updater is waiting");
    const std::wstring program = folder_ + UpdaterFileName;
    // What the start opens is the held file: its name and its folder's cannot
    // have changed since the rename, which this shows.
    UniqueFile named = OpenShared(program, FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (!named || !SameFileObject(named.get(), placed_.get()))
        throw TarvelError(L"The new Updater " + program + L" is not the one checked");
    const UniqueProcess started =
        StartProgram(L"\"" + program + L"\"", {.program = program, .folder = folder_});
    ThrowLastErrorIf(!started, L"Cannot start " + program);
    placed_.reset();
    folderHold_.reset();
}

std::vector<std::wstring> LeftoverTemporaries(const InstallationLayout& layout,
                                              const IniFile& lastCatalogue) {
    std::vector<std::wstring> targets{layout.appDir + UpdaterFileName,
                                      layout.appDir + TarvelFileName};
    const CatalogueEvaluator evaluator(layout);
    for (const wchar_t* tag : {UpdateTag::Updater, UpdateTag::Tarvel}) {
        const UpdateEntry entry = evaluator.EntryFor(lastCatalogue, tag, L"");
        if (IsPlainName(entry.name)) targets.push_back(entry.target);
    }
    static const struct {
        const wchar_t* section;
        const wchar_t* tag;
    } categories[] = {{SectionLanguage, UpdateTag::Language},
                      {SectionMusic, UpdateTag::Music},
                      {SectionMusicInfo, UpdateTag::MusicInfo},
                      {SectionHelp, UpdateTag::Help},
                      {SectionScreenSaver, UpdateTag::ScreenSaver},
                      {SectionInstallation, UpdateTag::ScreenSaver}};
    for (const auto& category : categories) {
        for (const std::wstring& name : lastCatalogue.ReadSectionKeys(category.section)) {
            // The installer refuses other names, so it never wrote beside them.
            if (IsPlainName(name))
                targets.push_back(evaluator.EntryFor(lastCatalogue, category.tag, name).target);
        }
    }
    std::vector<std::wstring> names;
    for (const std::wstring& target : targets) {
        const std::wstring name = target + L".tmp";
        bool seen = false;
        for (const std::wstring& known : names) seen = seen || SameText(known, name);
        if (!seen) names.push_back(name);
    }
    names.push_back(layout.appDir + OldUpdaterFileName);
    return names;
}

void RemoveLeftoverTemporaries(const InstallationLayout& layout) {
    for (const std::wstring& name :
         LeftoverTemporaries(layout, IniFile(layout.appDir + UpdateFileName)))
        if (FileExists(name))
            TraceLastErrorIf(!DeleteFileW(name.c_str()), L"leftover temporary file");
}

void RemoveOldUpdater(const std::wstring& folder) {
    const std::wstring old = folder + OldUpdaterFileName;
    if (FileExists(old)) TraceLastErrorIf(!DeleteFileW(old.c_str()), L"old Updater");
}
