#include "updater/Installer.h"

#include "base/Errors.h"
#include "base/Handles.h"
#include "foundation/FileSystem.h"
#include "foundation/Identity.h"
#include "foundation/Locations.h"
#include "foundation/Messages.h"
#include "foundation/Paths.h"
#include "foundation/Shell.h"
#include "updater/CatalogueRules.h"
#include "updater/HttpClient.h"
#include "updater/ProgramIdentity.h"
#include "updater/SelfUpdate.h"
#include "updater/Trust.h"

namespace {
// One level only: the folder above must exist.
void EnsureFolder(const std::wstring& folder, const std::wstring& createError) {
    if (DirectoryExists(folder)) return;
    ThrowLastErrorIf(!CreateDirectoryW(folder.c_str(), nullptr), createError + folder);
}

bool EndsWithText(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() && SameText(text.substr(text.size() - end.size()), end);
}

bool IsProgramFile(const std::wstring& path) {
    return EndsWithText(path, L".exe") || EndsWithText(path, L".scr");
}

bool HashMatches(const std::wstring& file, const std::wstring& expected) {
    if (expected.empty()) return false;
    try {
        return SameText(FileSha256(file), expected);
    } catch (const TarvelError&) {
        TraceSwallowedError(L"installed file hash");
        return false;
    }
}
}  // namespace

// Holds a downloaded file from its hash until it is in place, so that what is put
// in place is what was checked: nobody may write, rename or delete it meanwhile;
// readers (the signature and version checks) may open it.
class Installer::HeldDownload {
public:
    explicit HeldDownload(std::wstring file)
        : file_(std::move(file)), held_(Open(FILE_SHARE_READ)) {}
    bool Held() const { return static_cast<bool>(held_); }
    // The hold itself, for whoever puts the file in place now.
    UniqueFile Release() { return std::move(held_); }
    // Lets go of the file and deletes it.
    void Discard() {
        held_.reset();
        TraceLastErrorIf(!DeleteFileW(file_.c_str()), L"discarded download");
    }
    // Replaces target in one step; true when what stands there now is the file
    // held all along. Otherwise target is as it was (or, only if someone renamed
    // the held file in the instant before the move, it holds what they put there).
    bool MoveTo(const std::wstring& target) {
        // The move needs the file open for deletion by others too: a second handle
        // that allows it takes over before the first lets go, so no writer gets in.
        UniqueFile movable = Open(FILE_SHARE_READ | FILE_SHARE_DELETE);
        if (!movable || !SameFileObject(held_.get(), movable.get())) return false;
        held_ = std::move(movable);
        if (!MoveFileExW(file_.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            TraceLastError(L"download put in place");
            return false;
        }
        UniqueFile placed(CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        return placed && SameFileObject(held_.get(), placed.get());
    }

private:
    UniqueFile Open(DWORD share) const {
        return UniqueFile(CreateFileW(file_.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    }

    std::wstring file_;
    UniqueFile held_;
};

namespace {

bool StartHidden(const std::wstring& program) {
    const bool started =
        static_cast<bool>(StartProgram(L"\"" + program + L"\"", {.show = SW_HIDE}));
    TraceLastErrorIf(!started, L"Tarvel start");
    return started;
}
}  // namespace

bool TargetIs(const std::wstring& target, const wchar_t* name) {
    return SameText(ExtractFileName(target), name);
}

int Installer::Install(const UpdateEntry& entry) {
    if (!KeepsToItsPins(entry)) return InstallOutcome::Failed;
    if (!entry.folder.empty()) EnsureFolder(entry.folder, messages_.CreateError);
    if (OnDownloading) OnDownloading(entry.name);
    return InstallFile(entry.remote, entry.target, entry.sha256, entry.version);
}

bool Installer::DownloadFile(const std::wstring& remote, const std::wstring& target) {
    const std::wstring temporary = target + L".tmp";
    UniqueFile file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) ThrowLastError(L"Cannot create file " + temporary);
    bool received = false;
    try {
        if (!(ShouldStop && ShouldStop())) {
            const auto transfer = [&] {
                received = http_.Get(UpdateUrl + remote, file.get(), MaxComponentBytes) > 0;
            };
            if (RunTransfer)
                RunTransfer(transfer);
            else
                transfer();
        }
    } catch (const std::exception&) {
        TraceSwallowedError(L"component download");
        received = false;
    }
    // On disk before it can be renamed into place: a power cut must not leave a
    // renamed but empty program.
    if (received && !FlushFileBuffers(file.get())) {
        TraceLastError(L"component write");
        received = false;
    }
    file.reset();
    if (!received) TraceLastErrorIf(!DeleteFileW(temporary.c_str()), L"failed download");
    return received;
}

int Installer::InstallFile(const std::wstring& remote, const std::wstring& target,
                           const std::wstring& expectedSha256,
                           const std::wstring& expectedVersion) {
    const std::wstring temporary = target + L".tmp";
    if (!DownloadFile(remote, target)) return InstallOutcome::Failed;
    // From here until it is in place the file cannot change: what the checks pass
    // is what is installed.
    HeldDownload download(temporary);
    if (!download.Held() || !HashMatches(temporary, expectedSha256) ||
        (IsProgramFile(target) && (!IsTrustedProgram(temporary, GetExeFileName()) ||
                                   !IsProgramFor(temporary, target, expectedVersion)))) {
        download.Discard();
        return InstallOutcome::Failed;
    }
    if (TargetIs(target, UpdaterFileName)) {
        if (!PlaceUpdater || !PlaceUpdater(target, download.Release())) {
            download.Discard();
            return InstallOutcome::Failed;
        }
        Info(messages_.UpdateUpdaterFirst);
        return InstallOutcome::UpdaterWaiting;
    }
    if (TargetIs(target, TarvelFileName)) return ReplaceTarvel(target, download);
    if (download.MoveTo(target)) return InstallOutcome::Replaced;
    download.Discard();
    return InstallOutcome::Failed;
}

int Installer::ReplaceTarvel(const std::wstring& target, HeldDownload& download) {
    bool closedTarvel = false;
    if (HWND window = FindWindowW(identity::ApplicationClass, identity::TarvelTitle)) {
        Info(messages_.RestartTarvel);
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
        TraceLastErrorIf(!process, L"waiting for Tarvel's end");
        // A Tarvel that hangs, or shows a box while it closes, must not hang us:
        // no answer in time counts as a refusal.
        DWORD_PTR answer = 1;
        if (!SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, CloseAnswerTimeoutMs,
                                 &answer) ||
            answer != 0) {
            download.Discard();
            return InstallOutcome::Failed;
        }
        closedTarvel = true;
        // A new Tarvel started while the old one still holds its mutex would end at once.
        if (process) WaitForSingleObject(process.get(), ProcessEndTimeoutMs);
    }
    if (download.MoveTo(target))
        return StartHidden(target) ? InstallOutcome::TarvelRestarted : InstallOutcome::Failed;
    download.Discard();
    // The user is never left without Tarvel.
    if (closedTarvel) StartHidden(target);
    return InstallOutcome::Failed;
}
