#include "Installer.h"

#include "CatalogueRules.h"
#include "Errors.h"
#include "Handles.h"
#include "HttpClient.h"
#include "Identity.h"
#include "Messages.h"
#include "Paths.h"
#include "Settings.h"
#include "Shell.h"
#include "Trust.h"

namespace {
// One level only: the folder above must exist.
void EnsureFolder(const std::wstring& folder, const std::wstring& createError) {
    if (DirectoryExists(folder)) return;
    if (!CreateDirectoryW(folder.c_str(), nullptr)) throw TarvelError(createError + folder);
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

// In one step: either the new file is in place or the old one still is.
bool ReplaceAtomically(const std::wstring& from, const std::wstring& to) {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool StartHidden(const std::wstring& program) {
    return static_cast<bool>(StartProgram(L"\"" + program + L"\"", {.show = SW_HIDE}));
}
}  // namespace

bool TargetIs(const std::wstring& target, const wchar_t* name) {
    return SameText(ExtractFileName(target), name);
}

int Installer::Install(const UpdateEntry& entry) {
    if (!IsPlainName(entry.name)) return InstallOutcome::Failed;
    if (!entry.folder.empty()) EnsureFolder(entry.folder, messages_.CreateError);
    if (OnDownloading) OnDownloading(entry.name);
    return InstallFile(entry.remote, entry.target, entry.sha256);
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
    file.reset();
    if (!received) DeleteFileW(temporary.c_str());
    return received;
}

int Installer::InstallFile(const std::wstring& remote, const std::wstring& target,
                           const std::wstring& expectedSha256) {
    const std::wstring temporary = target + L".tmp";
    if (!DownloadFile(remote, target)) return InstallOutcome::Failed;
    if (!HashMatches(temporary, expectedSha256) ||
        (IsProgramFile(target) && !IsTrustedProgram(temporary, GetExeFileName()))) {
        DeleteFileW(temporary.c_str());
        return InstallOutcome::Failed;
    }
    if (TargetIs(target, UpdaterFileName)) {
        Info(messages_.UpdateUpdaterFirst);
        return InstallOutcome::UpdaterWaiting;
    }
    if (TargetIs(target, TarvelFileName)) return ReplaceTarvel(target);
    return ReplaceAtomically(temporary, target) ? InstallOutcome::Replaced : InstallOutcome::Failed;
}

int Installer::ReplaceTarvel(const std::wstring& target) {
    const std::wstring temporary = target + L".tmp";
    bool closedTarvel = false;
    if (HWND window = FindWindowW(identity::ApplicationClass, identity::TarvelTitle)) {
        Info(messages_.RestartTarvel);
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
        // A Tarvel that hangs, or shows a box while it closes, must not hang us:
        // no answer in time counts as a refusal.
        DWORD_PTR answer = 1;
        if (!SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, CloseAnswerTimeoutMs,
                                 &answer) ||
            answer != 0) {
            DeleteFileW(temporary.c_str());
            return InstallOutcome::Failed;
        }
        closedTarvel = true;
        // A new Tarvel started while the old one still holds its mutex would end at once.
        if (process) WaitForSingleObject(process.get(), ProcessEndTimeoutMs);
    }
    if (ReplaceAtomically(temporary, target))
        return StartHidden(target) ? InstallOutcome::TarvelRestarted : InstallOutcome::Failed;
    DeleteFileW(temporary.c_str());
    // The user is never left without Tarvel.
    if (closedTarvel) StartHidden(target);
    return InstallOutcome::Failed;
}
