// When a signed catalogue may be used, beyond its signature: its dates against the
// machine's clock, its serial against its own date and against the newest serial
// accepted from the same key (or the release's own minimum). A server that keeps
// serving an old catalogue is found out once it expires, and a stolen key cannot
// sign a serial that holds the publisher's later catalogues back for more than a
// day or two.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/IniFile.h"
#include "foundation/ProgramState.h"

// How far a catalogue's Published may lie after the machine's clock, and its
// serial after its Published, in days: clocks that are a little off still agree.
inline constexpr double CatalogueSlackDays = 1.0;

enum class CatalogueFreshness {
    Fresh,
    Undated,        // Published or Expires missing or malformed, or Expires not after Published
    SerialAhead,    // the serial runs more than a day ahead of Published
    FromTheFuture,  // published more than a day after the machine's clock
    Expired,        // the machine's clock is past Expires
    Outdated,       // no serial, or one below the floor (SerialFloor)
};

// What catalogues are judged against: the machine's clock (a UTC date-time), the
// lowest serial this release accepts and the id of its catalogue key.
struct FreshnessBasis {
    std::function<double()> clock;
    uint64_t minimumSerial = 0;
    std::wstring keyId;
    // The system clock and what the build compiled in.
    static FreshnessBasis ThisRelease();
};

// A catalogue's [Catalogue] section as it stands: Serial (0 for none), and the
// texts of Published and Expires (ISO 8601 UTC).
struct CatalogueStamp {
    uint64_t serial = 0;
    std::wstring published, expires;
};
CatalogueStamp ReadCatalogueStamp(const IniFile& catalogue);

// The serial a catalogue must reach: the release's minimum, or the accepted one
// when it is higher and belongs to this key. A serial of another key holds nothing
// back. One kept without a key id (by an Updater that kept none) counts as this
// key's while it could be a serial today, no later than a day after now; a larger
// one is what a stolen key could leave behind under the old rule, and it goes.
uint64_t SerialFloor(const ProgramState::AcceptedSerial& accepted, const FreshnessBasis& basis,
                     double nowUtc);

// The answer for a catalogue: "ahead" means a serial above the one its Published
// plus a day would have by default (YYYYMMDDhhmmss compared as numbers), so a
// counter such as 7 is never ahead. A catalogue without a serial is Outdated;
// the other checks run in the order of the enum.
CatalogueFreshness JudgeCatalogue(const CatalogueStamp& stamp, uint64_t floor, double nowUtc);
