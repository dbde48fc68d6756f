// The update check without a window or a server: a fake fetch serves the catalogue
// and its signature (or fails as the network does), the fake trust checks the
// signature, and an in-memory store keeps the accepted serial.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "base/Errors.h"
#include "foundation/Paths.h"
#include "tests/support/TestSupport.h"
#include "tests/updater/FakeTrust.h"
#include "tests/updater/TestLayout.h"
#include "updater/CatalogueCheck.h"
#include "updater/HttpClient.h"

// Outcomes by name in failure messages.
void PrintTo(CatalogueCheck::Outcome outcome, std::ostream* os) {
    static const char* const names[] = {"NoCatalogueKey", "CannotWrite", "Stopped",
                                        "NotTrusted",     "Outdated",    "CertificateRefused",
                                        "NetworkError",   "NothingNew",  "EntriesFound"};
    *os << names[static_cast<int>(outcome)];
}

namespace {

using Outcome = CatalogueCheck::Outcome;
using test::ReadFileBytes;
using test::WriteFileBytes;

constexpr wchar_t Site[] = L"https://updates.example/Tarvel3/";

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
                             return accepted;
                         },
                         [this](uint64_t serial) {
                             if (recordFails) throw TarvelError(L"Cannot write the settings file");
                             if (serial > accepted) accepted = serial;
                         }};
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

const char Offering[] = "[Catalogue]\r\nSerial=7\r\n[Music]\r\nA.mid=5\r\n";

// A table of cases, a row a case.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueOutcomeTest,
    ::testing::Values(
        OutcomeCase{"EntriesFound", Offering, true, 5, nullptr, {}, Outcome::EntriesFound, {L"[M]A.mid"}, true, 7},
        OutcomeCase{"FreshAsTheSameSerialAgain", Offering, true, 7, nullptr, {}, Outcome::EntriesFound,
                    {L"[M]A.mid"}, true, 7},
        OutcomeCase{"NothingNew", "[Catalogue]\r\nSerial=7\r\n[Language]\r\nEnglish.ini=1\r\n", true, 0, nullptr,
                    {}, Outcome::NothingNew, {}, true, 7},
        OutcomeCase{"BadSignature", Offering, false, 5, nullptr, {}, Outcome::NotTrusted, {}, false, 5},
        OutcomeCase{"OutdatedSerial", "[Catalogue]\r\nSerial=6\r\n[Music]\r\nA.mid=5\r\n", true, 7, nullptr, {},
                    Outcome::Outdated, {}, false, 7},
        OutcomeCase{"StaleWithoutSerial", "[Music]\r\nA.mid=5\r\n", true, 0, nullptr, {}, Outcome::Outdated, {},
                    false, 0},
        OutcomeCase{"CatalogueFetchFails", Offering, true, 5, L"Update.ini", Answer::NetworkFails,
                    Outcome::NetworkError, {}, false, 5},
        OutcomeCase{"SignatureFetchFails", Offering, true, 5, L"Update.ini.sig", Answer::NetworkFails,
                    Outcome::NetworkError, {}, false, 5},
        OutcomeCase{"CertificateRefused", Offering, true, 5, L"Update.ini", Answer::CertificateRefused,
                    Outcome::CertificateRefused, {}, false, 5},
        // A trusted catalogue whose evaluation fails keeps what it found before.
        OutcomeCase{"EvaluationFails", "[Catalogue]\r\nSerial=7\r\n[Updater]\r\nVersion=3.3.3.4\r\n"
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

}  // namespace
