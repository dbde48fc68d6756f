// Puts offered entries in place: downloads each into "<target>.tmp", verifies it
// against the catalogue's SHA-256 (and a program's signature), then replaces the
// installed file in one step; closes and restarts a running Tarvel for its own
// file, and hands the Updater's own new file, still held, to PlaceUpdater. No
// window is involved: the caller hears of boxes to show and may stop a run.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "base/Handles.h"
#include "foundation/Messages.h"
#include "updater/CatalogueEvaluation.h"

class HttpClient;

// Outcomes of Install and InstallFile.
namespace InstallOutcome {
enum : int { Failed = 0, UpdaterWaiting = 1, TarvelRestarted = 2, Replaced = 3 };
}

class Installer {
public:
    // The texts it shows and raises come from the Updater's message table.
    Installer(HttpClient& http, const MessageTable& messages) : http_(http), messages_(messages) {}

    // The server's update folder, ending in "/".
    std::wstring UpdateUrl;
    // How long a running Tarvel may take to answer the close message, and then to end.
    DWORD CloseAnswerTimeoutMs = 5000;
    DWORD ProcessEndTimeoutMs = 10000;
    static constexpr uint64_t MaxComponentBytes = 256u << 20;

    // An information box to show (the Updater's own file waits; Tarvel restarts);
    // returns once the user has seen it.
    std::function<void(const std::wstring& text)> OnInfo;
    // Asked before each transfer: true stops it before it starts.
    std::function<bool()> ShouldStop;
    // The named file's download begins.
    std::function<void(const std::wstring& name)> OnDownloading;
    // Runs a transfer (the window runs it on a worker thread and keeps answering
    // meanwhile) and rethrows what it threw; without it, the transfer runs here.
    std::function<void(const std::function<void()>& transfer)> RunTransfer;
    // Puts the checked new Updater (target + ".tmp", which held keeps as a download
    // is kept from its check on) in place of the running one: true when it is.
    // Without it the Updater's own file fails.
    std::function<bool(const std::wstring& target, UniqueFile held)> PlaceUpdater;

    // One entry: its folder made (throws TarvelError when it cannot be), then
    // InstallFile. An entry that breaks its category's pins fails without a transfer.
    int Install(const UpdateEntry& entry);
    // Downloads, verifies against expectedSha256 (and, for programs and screen
    // savers, their signature and their identity: target's name and expectedVersion
    // in their own version resource, IsProgramFor) and puts the file in place; one
    // of InstallOutcome.
    int InstallFile(const std::wstring& remote, const std::wstring& target,
                    const std::wstring& expectedSha256, const std::wstring& expectedVersion = L"");
    // Fetches the update folder's remote into target + ".tmp": true when a
    // non-empty body arrived. Throws when the temporary file cannot be created.
    bool DownloadFile(const std::wstring& remote, const std::wstring& target);

private:
    class HeldDownload;
    int ReplaceTarvel(const std::wstring& target, HeldDownload& download);
    void Info(const std::wstring& text) {
        if (OnInfo) OnInfo(text);
    }

    HttpClient& http_;
    const MessageTable& messages_;
};

// The file name of target is name, compared without regard to case.
bool TargetIs(const std::wstring& target, const wchar_t* name);
