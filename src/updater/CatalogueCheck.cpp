#include "updater/CatalogueCheck.h"

#include <exception>

#include "base/Errors.h"
#include "foundation/IniFile.h"
#include "foundation/Paths.h"
#include "foundation/Locations.h"
#include "foundation/ProgramState.h"
#include "updater/HttpClient.h"
#include "updater/Trust.h"

bool FetchSignedCatalogue(const FetchFunction& fetch, const std::wstring& siteUrl, UniqueFile& file,
                          const std::wstring& localPath) {
    const std::wstring signature = localPath + CatalogueSignatureSuffix;
    fetch(siteUrl + UpdateFileName, file.get(), MaxCatalogueBytes);
    file.reset();
    // Held from before its verification until the caller has read it. A writer that
    // came in before this open changed what is then verified; none can come after.
    file.reset(CreateFileW(localPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    ThrowLastErrorIf(!file, L"Cannot read " + localPath);
    bool valid = false;
    {
        UniqueFile sig(CreateFileW(signature.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ThrowLastErrorIf(!sig, L"Cannot create file " + signature);
        try {
            fetch(siteUrl + UpdateFileName + CatalogueSignatureSuffix, sig.get(),
                  MaxSignatureBytes);
            sig.reset();
            valid = VerifyCatalogueSignature(localPath, signature);
        } catch (...) {
            sig.reset();
            TraceLastErrorIf(!DeleteFileW(signature.c_str()), L"catalogue signature deletion");
            throw;
        }
    }
    TraceLastErrorIf(!DeleteFileW(signature.c_str()), L"catalogue signature deletion");
    return valid;
}

AcceptedSerialStore AcceptedSerialStore::SettingsFile() {
    return {[] { return ProgramState::Current().AcceptedCatalogueSerial(); },
            [](uint64_t serial, const std::wstring& keyId) {
                ProgramState::Current().RecordAcceptedCatalogueSerial(serial, keyId);
            }};
}

CatalogueCheck::Result CatalogueCheck::Run() {
    Result result;
    // A build without the publisher's key would refuse whatever it fetched: it
    // fetches nothing, rather than blaming the network.
    if (!HasCatalogueKey()) return {Outcome::NoCatalogueKey, {}};
    UniqueFile file(CreateFileW(localPath_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {Outcome::CannotWrite, {}};
    if (OnBegin && !OnBegin()) return {Outcome::Stopped, {}};
    // What did not pass the signature check (or the serial's) must not feed a later Update run.
    const auto refuse = [&](Outcome outcome) {
        file.reset();
        TraceLastErrorIf(!DeleteFileW(localPath_.c_str()), L"refused catalogue deletion");
        result.outcome = outcome;
        return result;
    };
    bool trusted = false;
    try {
        bool valid = false;
        const auto transfer = [&] {
            valid = FetchSignedCatalogue(fetch_, siteUrl_, file, localPath_);
        };
        if (RunTransfer)
            RunTransfer(transfer);
        else
            transfer();
        if (!valid) return refuse(Outcome::NotTrusted);
        trusted = true;
        const IniFile catalogue(localPath_);
        const CatalogueStamp stamp = ReadCatalogueStamp(catalogue);
        const double now = Basis.clock();
        // Signed, but older than one seen before (or unable to say), stale, or dated
        // beyond what its signer may claim: a replay must not bring older files back,
        // nor a stolen key set a serial that holds later catalogues back.
        switch (JudgeCatalogue(stamp, SerialFloor(Serials.read(), Basis, now), now)) {
            case CatalogueFreshness::Fresh: break;
            case CatalogueFreshness::Undated: return refuse(Outcome::Undated);
            case CatalogueFreshness::SerialAhead: return refuse(Outcome::SerialAhead);
            case CatalogueFreshness::FromTheFuture: return refuse(Outcome::FromTheFuture);
            case CatalogueFreshness::Expired: return refuse(Outcome::Expired);
            case CatalogueFreshness::Outdated: return refuse(Outcome::Outdated);
        }
        try {
            Serials.record(stamp.serial, Basis.keyId);
        } catch (const TarvelError&) {
            // This check may go on; only the record against later replays is lost.
            TraceSwallowedError(L"recording the accepted catalogue serial");
        }
        CatalogueEvaluator evaluator(layout_);
        evaluator.OnEntry = [&](const UpdateEntry& entry) { result.entries.push_back(entry); };
        evaluator.OnProgress = OnProgress;
        if (ReadVersion) evaluator.ReadVersion = ReadVersion;
        evaluator.Evaluate(catalogue);
        result.outcome = result.entries.empty() ? Outcome::NothingNew : Outcome::EntriesFound;
        return result;
    } catch (const std::exception& error) {
        TraceSwallowedError(L"catalogue download");
        file.reset();
        if (!trusted)
            TraceLastErrorIf(!DeleteFileW(localPath_.c_str()), L"unchecked catalogue deletion");
        result.outcome = dynamic_cast<const CertificateRefused*>(&error)
                             ? Outcome::CertificateRefused
                             : Outcome::NetworkError;
        return result;
    }
}
