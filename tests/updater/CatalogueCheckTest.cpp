// The update check without a window or a server: a fake fetch serves the catalogue
// and its signature (or fails as the network does), the fake trust checks the
// signature, an in-memory store keeps the accepted serial, and the clock is the
// test's.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "base/Errors.h"
#include "foundation/Paths.h"
#include "tests/support/TestSupport.h"
#include "tests/updater/FakeTrust.h"
#include "tests/updater/TestLayout.h"
#include "updater/CatalogueCheck.h"
#include "updater/CatalogueRules.h"
#include "updater/HttpClient.h"

// Outcomes by name in failure messages.
void PrintTo(CatalogueCheck::Outcome outcome, std::ostream* os) {
    static const char* const names[] = {
        "NoCatalogueKey", "CannotWrite", "Stopped",       "NotTrusted", "Outdated",
        "Undated",        "SerialAhead", "FromTheFuture", "Expired",    "CertificateRefused",
        "NetworkError",   "NothingNew",  "EntriesFound"};
    *os << names[static_cast<int>(outcome)];
}

namespace {

using Outcome = CatalogueCheck::Outcome;
using test::ReadFileBytes;
using test::WriteFileBytes;

constexpr wchar_t Site[] = L"https://updates.example/Tarvel3/";
constexpr wchar_t KeyId[] = L"00112233aabbccdd";

double Utc(const wchar_t* iso) {
    double value = 0;
    EXPECT_TRUE(ParseIsoUtc(iso, value)) << test::Narrow(iso);
    return value;
}

// The catalogues' dates: published at the tests' clock, for thirty days.
#define DATED "Published=2026-12-15T10:00:00Z\r\nExpires=2027-01-14T10:00:00Z\r\n"
const double Published = Utc(L"2026-12-15T10:00:00Z");

// What the fake fetch does for one URL.
enum class Answer { Body, NetworkFails, CertificateRefused };

class CatalogueCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        layout = test::MakeLayout(dir);
        fake_trust::catalogueKey = true;
        fake_trust::duringCatalogueCheck = nullptr;
    }
    void TearDown() override { fake_trust::catalogueKey = true; }

    void Serve(const std::string& catalogue, bool signatureMatches = true) {
        bodies[std::wstring(Site) + L"Update.ini"] = catalogue;
        bodies[std::wstring(Site) + L"Update.ini.sig"] =
            fake_trust::Digest(signatureMatches ? catalogue : catalogue + "changed");
    }

    CatalogueCheck::Result Run() {
        CatalogueCheck check(
            [this](const std::wstring& url, HANDLE file, uint64_t maxBytes) -> uint64_t {
                fetched.push_back(url);
                const auto answer = answers.find(url);
                if (answer != answers.end() && answer->second == Answer::NetworkFails)
                    throw TarvelError(L"Transfer of " + url + L" failed");
                if (answer != answers.end() && answer->second == Answer::CertificateRefused)
                    throw CertificateRefused(L"The certificate of updates.example was refused");
                const std::string& body = bodies.at(url);
                EXPECT_LE(body.size(), maxBytes);
                DWORD written = 0;
                WriteFile(file, body.data(), static_cast<DWORD>(body.size()), &written, nullptr);
                return written;
            },
            Site, local, layout);
        check.RunTransfer = runTransfer;
        check.ReadVersion = [](const std::wstring&) { return std::wstring(L"3.3.3.3"); };
        check.OnBegin = [this] {
            ++begun;
            return !stopAtBegin;
        };
        check.Serials = {[this] {
                             ++serialReads;
                             return ProgramState::AcceptedSerial{accepted, acceptedKey};
                         },
                         [this](uint64_t serial, const std::wstring& keyId) {
                             if (recordFails) throw TarvelError(L"Cannot write the settings file");
                             recordedKeys.push_back(keyId);
                             if (serial > accepted || keyId != acceptedKey) accepted = serial;
                             acceptedKey = keyId;
                         }};
        check.Basis = {[this] { return now; }, minimumSerial, KeyId};
        return check.Run();
    }
    static std::vector<std::wstring> Texts(const CatalogueCheck::Result& result) {
        std::vector<std::wstring> texts;
        for (const UpdateEntry& entry : result.entries) texts.push_back(entry.text);
        return texts;
    }

    test::TempDir dir;
    InstallationLayout layout;
    std::wstring local = dir / L"Update.ini";
    std::map<std::wstring, std::string> bodies;
    std::map<std::wstring, Answer> answers;
    std::vector<std::wstring> fetched;
    std::function<void(const std::function<void()>&)> runTransfer;
    uint64_t accepted = 0;
    std::wstring acceptedKey = KeyId;
    std::vector<std::wstring> recordedKeys;
    double now = Published;
    uint64_t minimumSerial = 1;
    bool recordFails = false, stopAtBegin = false;
    int begun = 0, serialReads = 0;
};

struct OutcomeCase {
    const char* name;
    const char* catalogue;  // served, with its signature
    bool signatureMatches;
    uint64_t accepted;       // the store's serial before
    const wchar_t* failing;  // the file whose fetch fails, else nullptr
    Answer failure;          // and how
    Outcome outcome;
    std::vector<std::wstring> entries;
    bool keepsCatalogue;  // the local catalogue stays for the Update run
    uint64_t recorded;    // the store's serial after
};

class CatalogueOutcomeTest : public CatalogueCheckTest,
                             public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(CatalogueOutcomeTest, EachStepAnswersWithItsOwnOutcome) {
    const OutcomeCase& c = GetParam();
    WriteFileBytes(dir / L"Language\\English.ini", "e");
    Serve(c.catalogue, c.signatureMatches);
    if (c.failing) answers[std::wstring(Site) + c.failing] = c.failure;
    accepted = c.accepted;
    bool signatureThere = false;
    fake_trust::duringCatalogueCheck = [&](const std::wstring&) {
        signatureThere = test::PathExists(local + L".sig");
    };
    const CatalogueCheck::Result result = Run();
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(Texts(result), c.entries);
    EXPECT_EQ(test::PathExists(local), c.keepsCatalogue);
    // Written beside the catalogue while it is checked, and gone after.
    if (!c.failing) {
        EXPECT_TRUE(signatureThere);
    }
    EXPECT_FALSE(test::PathExists(local + L".sig"));
    EXPECT_EQ(accepted, c.recorded);
    // The check ran as far as the step that answered: it began and fetched.
    EXPECT_EQ(begun, 1);
    ASSERT_FALSE(fetched.empty());
    EXPECT_EQ(fetched[0], std::wstring(Site) + L"Update.ini");
    const bool fetchedWhole = !c.failing || std::wstring(c.failing) != L"Update.ini";
    EXPECT_EQ(fetched.size(), fetchedWhole ? 2u : 1u);
    // Only a trusted catalogue's serial is looked at.
    const bool trusted = !c.failing && c.signatureMatches;
    EXPECT_EQ(serialReads, trusted ? 1 : 0);
}

const char Offering[] = "[Catalogue]\r\nSerial=7\r\n" DATED "[Music]\r\nA.mid=5\r\n";

// A table of cases, a row a case.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueOutcomeTest,
    ::testing::Values(
        OutcomeCase{"EntriesFound", Offering, true, 5, nullptr, {}, Outcome::EntriesFound, {L"[M]A.mid"}, true, 7},
        OutcomeCase{"FreshAsTheSameSerialAgain", Offering, true, 7, nullptr, {}, Outcome::EntriesFound,
                    {L"[M]A.mid"}, true, 7},
        OutcomeCase{"NothingNew", "[Catalogue]\r\nSerial=7\r\n" DATED "[Language]\r\nEnglish.ini=1\r\n", true, 0, nullptr,
                    {}, Outcome::NothingNew, {}, true, 7},
        OutcomeCase{"BadSignature", Offering, false, 5, nullptr, {}, Outcome::NotTrusted, {}, false, 5},
        OutcomeCase{"OutdatedSerial", "[Catalogue]\r\nSerial=6\r\n" DATED "[Music]\r\nA.mid=5\r\n", true, 7, nullptr, {},
                    Outcome::Outdated, {}, false, 7},
        OutcomeCase{"StaleWithoutSerial", "[Catalogue]\r\n" DATED "[Music]\r\nA.mid=5\r\n", true, 0, nullptr, {}, Outcome::Outdated, {},
                    false, 0},
        OutcomeCase{"WithoutDates", "[Catalogue]\r\nSerial=7\r\n[Music]\r\nA.mid=5\r\n", true, 5, nullptr, {},
                    Outcome::Undated, {}, false, 5},
        OutcomeCase{"SerialAhead", "[Catalogue]\r\nSerial=9999999999999999999\r\n" DATED "[Music]\r\nA.mid=5\r\n",
                    true, 5, nullptr, {}, Outcome::SerialAhead, {}, false, 5},
        OutcomeCase{"FromTheFuture", "[Catalogue]\r\nSerial=7\r\nPublished=2026-12-17T10:00:00Z\r\n"
                                     "Expires=2027-01-14T10:00:00Z\r\n[Music]\r\nA.mid=5\r\n",
                    true, 5, nullptr, {}, Outcome::FromTheFuture, {}, false, 5},
        OutcomeCase{"Expired", "[Catalogue]\r\nSerial=7\r\nPublished=2026-11-15T10:00:00Z\r\n"
                               "Expires=2026-12-15T09:59:59Z\r\n[Music]\r\nA.mid=5\r\n",
                    true, 5, nullptr, {}, Outcome::Expired, {}, false, 5},
        OutcomeCase{"CatalogueFetchFails", Offering, true, 5, L"Update.ini", Answer::NetworkFails,
                    Outcome::NetworkError, {}, false, 5},
        OutcomeCase{"SignatureFetchFails", Offering, true, 5, L"Update.ini.sig", Answer::NetworkFails,
                    Outcome::NetworkError, {}, false, 5},
        OutcomeCase{"CertificateRefused", Offering, true, 5, L"Update.ini", Answer::CertificateRefused,
                    Outcome::CertificateRefused, {}, false, 5},
        // A trusted catalogue whose evaluation fails keeps what it found before.
        OutcomeCase{"EvaluationFails", "[Catalogue]\r\nSerial=7\r\n" DATED "[Updater]\r\nVersion=3.3.3.4\r\n"
                                       "[Tarvel]\r\nVersion=3.x.3.4\r\n[Music]\r\nA.mid=1\r\n",
                    true, 5, nullptr, {}, Outcome::NetworkError, {L"[U]Updater -> 3.3.3.4"}, true, 7}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(CatalogueCheckTest, ABuildWithoutACatalogueKeyFetchesNothing) {
    Serve(Offering);
    EXPECT_EQ(Run().outcome, Outcome::EntriesFound);  // the same catalogue, with the key
    ASSERT_FALSE(fetched.empty());
    fetched.clear();
    begun = 0;
    fake_trust::catalogueKey = false;
    const CatalogueCheck::Result result = Run();
    EXPECT_EQ(result.outcome, Outcome::NoCatalogueKey);
    EXPECT_TRUE(fetched.empty());
    EXPECT_EQ(begun, 0);
}

TEST_F(CatalogueCheckTest, AStopAtTheBeginningFetchesNothing) {
    Serve(Offering);
    stopAtBegin = true;
    EXPECT_EQ(Run().outcome, Outcome::Stopped);
    EXPECT_EQ(begun, 1);
    EXPECT_TRUE(fetched.empty());
    stopAtBegin = false;
    EXPECT_EQ(Run().outcome, Outcome::EntriesFound);
    EXPECT_FALSE(fetched.empty());
}

TEST_F(CatalogueCheckTest, AnUnwritableLocalCatalogueFetchesNothing) {
    Serve(Offering);
    local = dir / L"Missing\\Update.ini";
    EXPECT_EQ(Run().outcome, Outcome::CannotWrite);
    EXPECT_TRUE(fetched.empty());
    local = dir / L"Update.ini";
    EXPECT_EQ(Run().outcome, Outcome::EntriesFound);
}

TEST_F(CatalogueCheckTest, ASerialThatCannotBeRecordedStillLetsTheCheckGoOn) {
    Serve(Offering);
    recordFails = true;
    const CatalogueCheck::Result result = Run();
    EXPECT_EQ(result.outcome, Outcome::EntriesFound);
    EXPECT_EQ(Texts(result), std::vector<std::wstring>{L"[M]A.mid"});
    EXPECT_EQ(serialReads, 1);
    EXPECT_EQ(accepted, 0u);
}

// What the signature check read is what is evaluated: a write after the check cannot get in.
TEST_F(CatalogueCheckTest, TheCatalogueIsHeldFromItsCheckToItsEvaluation) {
    Serve(Offering);
    bool changed = true, checked = false;
    fake_trust::duringCatalogueCheck = [&](const std::wstring& file) {
        checked = true;
        UniqueFile writer(CreateFileW(file.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                      nullptr));
        changed = static_cast<bool>(writer);
    };
    EXPECT_EQ(Run().outcome, Outcome::EntriesFound);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(changed);
    // Once the check is over, the file may be written again.
    UniqueFile writer(CreateFileW(local.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(writer);
}

TEST_F(CatalogueCheckTest, TheTransfersRunWhereTheCallerRunsThem) {
    Serve(Offering);
    int transfers = 0;
    size_t fetchedInside = 0;
    runTransfer = [&](const std::function<void()>& transfer) {
        ++transfers;
        transfer();
        fetchedInside = fetched.size();
    };
    EXPECT_EQ(Run().outcome, Outcome::EntriesFound);
    EXPECT_EQ(transfers, 1);
    EXPECT_EQ(fetchedInside, 2u);
}

// One catalogue through its life, the clock stepped from before its publishing to
// after its expiry: used only between a day before Published and Expires.
TEST_F(CatalogueCheckTest, ACatalogueIsUsedFromADayBeforeItsPublishingUntilItExpires) {
    Serve(Offering);
    constexpr double Second = 1.0 / 86400;
    const double expires = Utc(L"2027-01-14T10:00:00Z");
    const struct {
        double now;
        Outcome outcome;
    } steps[] = {
        {Utc(L"2026-01-01T00:00:00Z"), Outcome::FromTheFuture},
        {Published - 1 - Second, Outcome::FromTheFuture},
        {Published - 1, Outcome::EntriesFound},
        {Published, Outcome::EntriesFound},
        {Published + 20, Outcome::EntriesFound},
        {expires, Outcome::EntriesFound},
        {expires + Second, Outcome::Expired},
        {expires + 400, Outcome::Expired},
    };
    for (const auto& step : steps) {
        now = step.now;
        const CatalogueCheck::Result result = Run();
        EXPECT_EQ(result.outcome, step.outcome) << DateTimeStamp(step.now);
        EXPECT_EQ(test::PathExists(local), step.outcome == Outcome::EntriesFound)
            << DateTimeStamp(step.now);
    }
}

// What is kept of the accepted serial, and by which key, against a catalogue of
// the current key with serial 20261215100000.
struct KeptCase {
    const char* name;
    uint64_t accepted;
    const wchar_t* acceptedKey;
    uint64_t minimum;  // the release's
    Outcome outcome;
    uint64_t recorded;  // the store's serial after, under the current key when used
};

class KeptSerialTest : public CatalogueCheckTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptSerialTest, HoldsBackOnlyWhatThisKeySignedAndNothingOlderThanTheRelease) {
    const KeptCase& c = GetParam();
    Serve("[Catalogue]\r\nSerial=20261215100000\r\n" DATED "[Music]\r\nA.mid=5\r\n");
    accepted = c.accepted;
    acceptedKey = c.acceptedKey;
    minimumSerial = c.minimum;
    EXPECT_EQ(Run().outcome, c.outcome);
    EXPECT_EQ(accepted, c.recorded);
    if (c.outcome == Outcome::EntriesFound) {
        EXPECT_EQ(recordedKeys, std::vector<std::wstring>{KeyId});
        EXPECT_EQ(acceptedKey, KeyId);
    } else {
        EXPECT_TRUE(recordedKeys.empty());
        EXPECT_EQ(acceptedKey, c.acceptedKey);
    }
}

// A table of cases, a row a case.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, KeptSerialTest,
    ::testing::Values(
        KeptCase{"NothingKept", 0, L"", 1, Outcome::EntriesFound, 20261215100000},
        KeptCase{"ThisKeysOlder", 20261201000000, KeyId, 1, Outcome::EntriesFound, 20261215100000},
        KeptCase{"ThisKeysNewer", 20261215100001, KeyId, 1, Outcome::Outdated, 20261215100001},
        // The largest serial, once signed by a stolen key and kept, ends with the key.
        KeptCase{"ThisKeysLargest", 9999999999999999999u, KeyId, 1, Outcome::Outdated, 9999999999999999999u},
        KeptCase{"AnotherKeysLargest", 9999999999999999999u, L"ffeeddccbbaa9988", 1, Outcome::EntriesFound,
                 20261215100000},
        // Kept by an Updater that kept no key: believed while it could be today's.
        KeptCase{"NoKeysNewer", 20261215100001, L"", 1, Outcome::Outdated, 20261215100001},
        KeptCase{"NoKeysLargest", 9999999999999999999u, L"", 1, Outcome::EntriesFound, 20261215100000},
        // A release built after the catalogue was published takes none older than itself.
        KeptCase{"OlderThanTheRelease", 0, L"", 20261215100001, Outcome::Outdated, 0},
        KeptCase{"AsOldAsTheRelease", 0, L"", 20261215100000, Outcome::EntriesFound, 20261215100000},
        KeptCase{"AnotherKeysOlderThanTheRelease", 20261215100000, L"ffeeddccbbaa9988", 20261215100001,
                 Outcome::Outdated, 20261215100000}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
