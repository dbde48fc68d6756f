// One update check without a window: the catalogue is fetched with its signature,
// the signature checked, its dates and serial judged (CatalogueFreshness.h), the
// serial recorded, and the catalogue evaluated. The answer says which step refused it,
// or what it offers; the form shows the text that goes with it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "updater/CatalogueEvaluation.h"
#include "updater/CatalogueFreshness.h"

// url's body into the open file at its position, at most maxBytes; throws
// TarvelError (CertificateRefused) as HttpClient::Get does. Returns the size.
using FetchFunction =
    std::function<uint64_t(const std::wstring& url, HANDLE file, uint64_t maxBytes)>;

// Fetches siteUrl + Update.ini into the open file and its signature beside
// localPath: true when the signature holds. On return file holds the catalogue
// open for reading only and keeps writers out, so what the caller reads while it
// holds it is what was verified. Throws when a transfer fails; the signature file
// is gone in every case.
bool FetchSignedCatalogue(const FetchFunction& fetch, const std::wstring& siteUrl, UniqueFile& file,
                          const std::wstring& localPath);

// Where the newest accepted catalogue serial is kept with its key's id: read, and
// record (as ProgramState::RecordAcceptedCatalogueSerial keeps it; throws
// TarvelError when it cannot be written).
struct AcceptedSerialStore {
    std::function<ProgramState::AcceptedSerial()> read;
    std::function<void(uint64_t serial, const std::wstring& keyId)> record;
    // Its section of the settings file, through ProgramState.
    static AcceptedSerialStore SettingsFile();
};

class CatalogueCheck {
public:
    enum class Outcome {
        NoCatalogueKey,      // a build without the publisher's key: nothing fetched
        CannotWrite,         // the local catalogue file cannot be made: nothing fetched
        Stopped,             // OnBegin said no (the window closed)
        NotTrusted,          // fetched whole, but the signature does not hold
        Outdated,            // signed, but older than one accepted before or than this
                             // release (or no serial)
        Undated,             // signed, without valid Published and Expires
        SerialAhead,         // signed, with a serial ahead of its Published
        FromTheFuture,       // signed, published after tomorrow by this machine's clock
        Expired,             // signed, and past its Expires
        CertificateRefused,  // the server's certificate was refused
        NetworkError,        // a transfer failed, or the evaluation did
        NothingNew,          // evaluated: nothing offered
        EntriesFound,        // evaluated: entries offered
    };
    struct Result {
        Outcome outcome = Outcome::NetworkError;
        // What the evaluation offered, in the list's order (those found before a
        // failing evaluation stopped, too).
        std::vector<UpdateEntry> entries;
    };

    // The catalogue comes from siteUrl (ending in "/") into localPath, which stays
    // after a check that got as far as a trusted catalogue (the Update run reads it).
    CatalogueCheck(FetchFunction fetch, std::wstring siteUrl, std::wstring localPath,
                   InstallationLayout layout)
        : fetch_(std::move(fetch)),
          siteUrl_(std::move(siteUrl)),
          localPath_(std::move(localPath)),
          layout_(std::move(layout)) {}

    // Runs the transfers; the form runs them on its worker thread. By default here.
    std::function<void(const std::function<void()>&)> RunTransfer;
    // Called once the local file is made, before the first transfer; false stops the check.
    std::function<bool()> OnBegin;
    // The evaluation's progress, 50 to 100.
    std::function<void(int percent)> OnProgress;
    // Reads an installed program's FileVersion (tests give their own).
    std::function<std::wstring(const std::wstring& path)> ReadVersion;
    // The one way to the accepted serial.
    AcceptedSerialStore Serials = AcceptedSerialStore::SettingsFile();
    // The clock, minimum serial and key id the catalogue is judged against.
    FreshnessBasis Basis = FreshnessBasis::ThisRelease();

    Result Run();

private:
    FetchFunction fetch_;
    std::wstring siteUrl_, localPath_;
    InstallationLayout layout_;
};
