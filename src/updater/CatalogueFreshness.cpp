#include "updater/CatalogueFreshness.h"

#include "CatalogueFloor.h"
#include "updater/CatalogueEvaluation.h"
#include "updater/CatalogueRules.h"

FreshnessBasis FreshnessBasis::ThisRelease() {
    return {UtcNowDateTime, kMinimumCatalogueSerial, kCatalogueKeyId};
}

CatalogueStamp ReadCatalogueStamp(const IniFile& catalogue) {
    return {CatalogueSerial(catalogue), catalogue.ReadString(SectionCatalogue, L"Published", L""),
            catalogue.ReadString(SectionCatalogue, L"Expires", L"")};
}

uint64_t SerialFloor(const ProgramState::AcceptedSerial& accepted, const FreshnessBasis& basis,
                     double nowUtc) {
    uint64_t kept = 0;
    if (accepted.keyId == basis.keyId)
        kept = accepted.serial;
    else if (accepted.keyId.empty() &&
             accepted.serial <= DateTimeStamp(nowUtc + CatalogueSlackDays))
        kept = accepted.serial;
    return kept > basis.minimumSerial ? kept : basis.minimumSerial;
}

CatalogueFreshness JudgeCatalogue(const CatalogueStamp& stamp, uint64_t floor, double nowUtc) {
    // Without a serial nothing says which of two catalogues is the newer.
    if (stamp.serial == 0) return CatalogueFreshness::Outdated;
    double published = 0, expires = 0;
    if (!ParseIsoUtc(stamp.published, published) || !ParseIsoUtc(stamp.expires, expires) ||
        expires <= published)
        return CatalogueFreshness::Undated;
    if (stamp.serial > DateTimeStamp(published + CatalogueSlackDays))
        return CatalogueFreshness::SerialAhead;
    if (published - nowUtc > CatalogueSlackDays) return CatalogueFreshness::FromTheFuture;
    if (nowUtc > expires) return CatalogueFreshness::Expired;
    if (stamp.serial < floor) return CatalogueFreshness::Outdated;
    return CatalogueFreshness::Fresh;
}
