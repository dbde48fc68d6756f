// When a signed catalogue may be used: its dates against the clock, its serial
// against its date, the accepted serial of its key and the release's minimum.
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "updater/CatalogueFreshness.h"
#include "updater/CatalogueRules.h"

// Answers by name in failure messages.
void PrintTo(CatalogueFreshness answer, std::ostream* os) {
    static const char* const names[] = {"Fresh",         "Undated", "SerialAhead",
                                        "FromTheFuture", "Expired", "Outdated"};
    *os << names[static_cast<int>(answer)];
}

namespace {

using F = CatalogueFreshness;

double Utc(const wchar_t* iso) {
    double value = 0;
    EXPECT_TRUE(ParseIsoUtc(iso, value)) << test::Narrow(iso);
    return value;
}

constexpr double Second = 1.0 / 86400;

TEST(DateTimeStamp, ReadsAsTheDigitsOfTheTime) {
    EXPECT_EQ(DateTimeStamp(Utc(L"2026-12-15T10:00:00Z")), 20261215100000u);
    EXPECT_EQ(DateTimeStamp(Utc(L"2026-12-31T23:59:59Z") + Second), 20270101000000u);
    EXPECT_EQ(DateTimeStamp(Utc(L"2024-02-28T12:00:00Z") + 1), 20240229120000u);
    EXPECT_EQ(DateTimeStamp(-1), 0u);
}

// One catalogue's section, judged at one moment against one floor.
struct JudgeCase {
    const char* name;
    uint64_t serial;
    const wchar_t* published;
    const wchar_t* expires;
    uint64_t floor;
    double now;
    F answer;
};

class JudgeCatalogueTest : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(JudgeCatalogueTest, AnswersForTheFirstRuleABrokenCatalogueBreaks) {
    const JudgeCase& c = GetParam();
    EXPECT_EQ(JudgeCatalogue({c.serial, c.published, c.expires}, c.floor, c.now), c.answer);
}

const wchar_t P[] = L"2026-12-15T10:00:00Z";  // published
const wchar_t E[] = L"2027-01-14T10:00:00Z";  // thirty days later
const double Pub = Utc(P), Exp = Utc(E);
constexpr uint64_t S = 20261215100000;  // the serial the tool would give

// A table of cases, a row a case.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, JudgeCatalogueTest,
    ::testing::Values(
        JudgeCase{"AtItsPublishing", S, P, E, S, Pub, F::Fresh},
        JudgeCase{"ACounterSerial", 7, P, E, 7, Pub, F::Fresh},
        JudgeCase{"NoSerial", 0, P, E, 1, Pub, F::Outdated},
        JudgeCase{"NoPublished", S, L"", E, 1, Pub, F::Undated},
        JudgeCase{"NoExpires", S, P, L"", 1, Pub, F::Undated},
        JudgeCase{"PublishedInLocalFormat", S, L"15.12.2026 10:00:00", E, 1, Pub, F::Undated},
        JudgeCase{"ExpiresWithoutZone", S, P, L"2027-01-14T10:00:00", 1, Pub, F::Undated},
        JudgeCase{"ExpiresOnADayThatIsNot", S, P, L"2027-02-30T10:00:00Z", 1, Pub, F::Undated},
        JudgeCase{"ExpiresAsPublished", S, P, P, 1, Pub, F::Undated},
        JudgeCase{"ExpiresBeforePublished", S, P, L"2026-12-14T10:00:00Z", 1, Pub, F::Undated},
        // A serial a day after its Published is the most a publisher's clock may be off.
        JudgeCase{"SerialADayAhead", 20261216100000, P, E, 1, Pub, F::Fresh},
        JudgeCase{"SerialADayAndASecondAhead", 20261216100001, P, E, 1, Pub, F::SerialAhead},
        JudgeCase{"TheLargestSerial", 9999999999999999999u, P, E, 1, Pub, F::SerialAhead},
        JudgeCase{"PublishedADayAfterTheClock", S, P, E, 1, Pub - 1, F::Fresh},
        JudgeCase{"PublishedLaterThanThat", S, P, E, 1, Pub - 1 - Second, F::FromTheFuture},
        JudgeCase{"ClockYearsBehind", S, P, E, 1, Utc(L"2020-01-01T00:00:00Z"), F::FromTheFuture},
        JudgeCase{"AtItsExpiry", S, P, E, 1, Exp, F::Fresh},
        JudgeCase{"PastItsExpiry", S, P, E, 1, Exp + Second, F::Expired},
        JudgeCase{"BelowTheFloor", S, P, E, S + 1, Pub, F::Outdated},
        // An old replay is told as expired, which says more than "older".
        JudgeCase{"ExpiredAndBelowTheFloor", S, P, E, S + 1, Exp + 1, F::Expired},
        // A lie in its own dates comes first: it is no clock's fault.
        JudgeCase{"AheadAndFromTheFuture", 9999999999999999999u, P, E, 1, Pub - 5, F::SerialAhead}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The floor a catalogue's serial must reach, from what is kept and the release.
struct FloorCase {
    const char* name;
    uint64_t kept;
    const wchar_t* keptKey;
    uint64_t minimum;
    uint64_t floor;
};

class SerialFloorTest : public ::testing::TestWithParam<FloorCase> {};

TEST_P(SerialFloorTest, HoldsOnlyThisKeysSerialAndNeverGoesBelowTheRelease) {
    const FloorCase& c = GetParam();
    const FreshnessBasis basis{nullptr, c.minimum, L"00112233aabbccdd"};
    EXPECT_EQ(SerialFloor({c.kept, c.keptKey}, basis, Pub), c.floor);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, SerialFloorTest,
    ::testing::Values(
        FloorCase{"NothingKept", 0, L"", 20261201000000, 20261201000000},
        FloorCase{"ThisKeysAboveTheMinimum", S, L"00112233aabbccdd", 20261201000000, S},
        FloorCase{"ThisKeysBelowTheMinimum", 20261101000000, L"00112233aabbccdd", 20261201000000,
                  20261201000000},
        // Once this key accepted it, even a serial ahead of the clock holds.
        FloorCase{"ThisKeysLargest", 9999999999999999999u, L"00112233aabbccdd", 1, 9999999999999999999u},
        // A new key starts afresh, from the release's minimum.
        FloorCase{"AnotherKeysLargest", 9999999999999999999u, L"ffeeddccbbaa9988", 20261201000000,
                  20261201000000},
        FloorCase{"AnotherKeysRecent", S, L"ffeeddccbbaa9988", 20261201000000, 20261201000000},
        // Kept by an Updater that kept no key: believed while it could be a serial today.
        FloorCase{"NoKeyRecent", S, L"", 20261201000000, S},
        FloorCase{"NoKeyCounter", 7, L"", 1, 7},
        FloorCase{"NoKeyTomorrow", 20261216100000, L"", 1, 20261216100000},
        FloorCase{"NoKeyAfterTomorrow", 20261216100001, L"", 1, 1},
        FloorCase{"NoKeyLargest", 9999999999999999999u, L"", 20261201000000, 20261201000000}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(CatalogueStamp, IsReadFromTheCataloguesOwnSection) {
    test::TempDir dir;
    const std::wstring file = dir / L"Update.ini";
    test::WriteFileBytes(file, "[Music]\r\nPublished=x\r\n[Catalogue]\r\nSerial=12\r\nPublished=" +
                                   test::Narrow(P) + "\r\nExpires=" + test::Narrow(E) + "\r\n");
    const CatalogueStamp stamp = ReadCatalogueStamp(IniFile(file));
    EXPECT_EQ(stamp.serial, 12u);
    EXPECT_EQ(stamp.published, P);
    EXPECT_EQ(stamp.expires, E);
}

}  // namespace
