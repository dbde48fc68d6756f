// The update window's handlers on a real hidden window in a temporary
// installation folder, against the scripted loopback server.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/Errors.h"
#include "foundation/Dates.h"
#include "foundation/FileSystem.h"
#include "foundation/Identity.h"
#include "foundation/IniFile.h"
#include "foundation/Messages.h"
#include "foundation/Paths.h"
#include "foundation/Settings.h"
#include "foundation/Shell.h"
#include "tests/support/MachineWide.h"
#include "tests/support/Registry.h"
#include "tests/support/TestSupport.h"
#include "tests/updater/UpdaterFixture.h"

namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

std::wstring TestDir() {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    return ExtractFilePath(exe);
}
std::string StandIn() { return ReadFileBytes(TestDir() + L"FakeTarvel.exe"); }
// The stand-in one build number higher: its version resource says 3.3.3.4, Tarvel.exe.
std::string NextStandIn() { return ReadFileBytes(TestDir() + L"FakeTarvelNext.exe"); }
// The same as the next Updater.exe, and as a screen saver named TarvelTestNew.scr.
std::string NextUpdaterStandIn() { return ReadFileBytes(TestDir() + L"FakeUpdaterNext.exe"); }
std::string NewSaverStandIn() { return ReadFileBytes(TestDir() + L"FakeSaverNew.exe"); }

void SetWriteTime(const std::wstring& file, WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s) {
    SYSTEMTIME st{y, mo, 0, d, h, mi, s, 0};
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    UniqueFile handle(CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    SetFileTime(handle.get(), nullptr, nullptr, &ft);
}

class UpdateFormTest : public test::UpdaterTest {
protected:
    void SetUp() override {
        UpdaterTest::SetUp();
        // Both programs installed at 3.3.3.3.
        WriteFileBytes(dir / L"Updater.exe", StandIn());
        WriteFileBytes(dir / L"Tarvel.exe", StandIn());
    }
    void TearDown() override {
        for (const std::wstring& file : saversToRemove) DeleteFileW(file.c_str());
        UpdaterTest::TearDown();
    }
    // A screen saver in the system's screen-saver folder, removed after the test.
    std::wstring SaverPath(const std::wstring& name) {
        saversToRemove.push_back(GetScreenSaverDir() + name);
        saversToRemove.push_back(GetScreenSaverDir() + name + L".tmp");
        return GetScreenSaverDir() + name;
    }
    bool Enabled(int i) const { return form->CLBUpdateList.ItemEnabled(i); }
    bool Checked(int i) const { return form->CLBUpdateList.Checked(i); }
    // Lists the entry that text names, as an evaluation of the fetched catalogue makes it.
    void Offer(const std::wstring& text) {
        const CatalogueEvaluator evaluator(InstallationLayout::Current());
        UpdateEntry entry =
            evaluator.EntryFor(IniFile(dir / L"Update.ini"), text.substr(0, 3), text.substr(3));
        entry.text = text;
        form->AddEntry(entry);
    }
    void Update() {
        form->ActionUpdate.SetEnabled(true);
        form->ActionUpdate.Execute();
    }
    std::vector<std::wstring> saversToRemove;
};

TEST_F(UpdateFormTest, AnInteractiveWindowStartsEmptyWithUpdateDisabled) {
    EXPECT_EQ(form->CLBUpdateList.Count(), 0);
    EXPECT_FALSE(form->ActionUpdate.Enabled());
    EXPECT_FALSE(form->ButtonUpdate.Enabled());
    EXPECT_EQ(form->Caption(), L"Updat Tarvel");
    EXPECT_TRUE(server().RequestLog().empty());
}

// The Updater speaks Tarvel's language, also the one an administrator's policy sets.
TEST_F(UpdateFormTest, TheWindowSpeaksTheLanguageAPolicySets) {
    WriteLanguage(L"Policy - 1", "[UpdateForm]\r\nActionCheckNew.Caption=Set by policy\r\n");
    WriteFileBytes(GetSettingsFileName(), "[Settings]\r\nLanguage=English - 1033\r\n");
    const test::TestPolicyKey policy;
    const auto caption = [&] {
        Texts own;
        TUpdateForm window(own);
        window.Create();
        return window.ButtonCheck.Caption();
    };
    EXPECT_NE(caption(), L"Set by policy");
    const std::wstring name = L"Policy - 1";
    test::WriteRegistryValue(policy.get(), L"", L"Language", REG_SZ, test::TextBytes(name));
    EXPECT_EQ(caption(), L"Set by policy");
}

TEST_F(UpdateFormTest, CheckListsEveryCategoryInOrderWithItsState) {
    WriteFileBytes(dir / L"Language\\Old.ini", "old");
    SetWriteTime(dir / L"Language\\Old.ini", 2026, 1, 1, 10, 0, 0);
    WriteFileBytes(dir / L"Language\\Same.ini", "same");
    SetWriteTime(dir / L"Language\\Same.ini", 2026, 1, 1, 10, 0, 0);
    WriteFileBytes(dir / L"Music\\Have.mid", "m");
    SetWriteTime(dir / L"Music\\Have.mid", 2000, 1, 1, 0, 0, 0);
    test::CreateFolders(dir / L"Music\\Info\\");
    WriteFileBytes(dir / L"Music\\Info\\MusicInfo-1033.dat", "i");
    SetWriteTime(dir / L"Music\\Info\\MusicInfo-1033.dat", 2026, 1, 1, 10, 0, 0);
    WriteFileBytes(SaverPath(L"TarvelTestHave.scr"), "s");
    SaverPath(L"TarvelTestNew.scr");
    PublishCatalogue(
        "[Updater]\r\nVersion=3.3.3.4\r\n"
        "[Tarvel]\r\nVersion=3.3.4.0\r\nTitle=Tarvel 3\r\n"
        "[Language]\r\nNew.ini=10\r\nOld.ini=10\r\nSame.ini=10\r\n"
        "[Old.ini]\r\nModified=2026-01-01T10:00:00.001Z\r\n"
        "[Same.ini]\r\nModified=2026-01-01T10:00:00Z\r\n"
        "[Music]\r\nZ.mid=5\r\nHave.mid=5\r\nA.mid=5\r\n"
        "[MusicInfo]\r\nMusicInfo-1033.dat=3\r\n"
        "[MusicInfo-1033.dat]\r\nModified=2026-01-02T00:00:00Z\r\n"
        "[Screen saver]\r\nTarvelTestHave.scr=1\r\nTarvelTestNew.scr=1\r\n"
        "[TarvelTestNew.scr]\r\nVersion=3.3.3.4\r\n");
    Check();
    EXPECT_EQ(Entries(),
              (std::vector<std::wstring>{L"[U]Updater -> 3.3.3.4", L"[E]Tarvel 3 -> 3.3.4.0",
                                         L"[L]New.ini", L"[L]Old.ini", L"[M]Z.mid", L"[M]A.mid",
                                         L"[I]MusicInfo-1033.dat", L"[S]TarvelTestNew.scr"}));
    const std::vector<bool> enabled{false, false, true, false, true, true, true, true};
    for (int i = 0; i < form->CLBUpdateList.Count(); ++i) {
        EXPECT_TRUE(Checked(i)) << i;
        EXPECT_EQ(Enabled(i), enabled[i]) << i;
    }
    EXPECT_EQ(form->CheckedCount(), 8);
    EXPECT_TRUE(form->ActionUpdate.Enabled());
    EXPECT_EQ(Status(), texts.Msg().Finished);
    EXPECT_EQ(form->ProgressBar.Position(), 0);
    EXPECT_FALSE(form->Downloading());
    // The catalogue stays for the Update run; its signature does not.
    EXPECT_TRUE(test::PathExists(dir / L"Update.ini"));
    EXPECT_FALSE(test::PathExists(dir / L"Update.ini.sig"));
}

struct HostileCase {
    const char* name;
    const char* catalogue;              // signed with the right key
    std::vector<std::wstring> offered;  // in the list's order, the harmless piece included
};

class HostileCatalogueTest : public UpdateFormTest,
                             public ::testing::WithParamInterface<HostileCase> {};

// Whoever holds only the catalogue key may name any file: only what its category
// may hold is offered. A harmless piece of music shows that the check went on (a
// case with a [Music] section of its own lists it there: the first section counts).
TEST_P(HostileCatalogueTest, OffersOnlyWhatEachCategoryMayHold) {
    PublishCatalogue(std::string(GetParam().catalogue) + "[Music]\r\nA.mid=1\r\n");
    Check();
    EXPECT_EQ(Entries(), GetParam().offered);
    EXPECT_EQ(Status(), texts.Msg().Finished);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileCatalogueTest,
    ::testing::Values(
        HostileCase{"TarvelAsADll",
                    "[Tarvel]\r\nVersion=3.3.3.4\r\nFileName=version.dll\r\n",
                    {L"[M]A.mid"}},
        HostileCase{"TarvelAsAScript",
                    "[Tarvel]\r\nVersion=3.3.3.4\r\nFileName=Tarvel.bat\r\n",
                    {L"[M]A.mid"}},
        HostileCase{"UpdaterAsTarvel",
                    "[Updater]\r\nVersion=3.3.3.4\r\nFileName=Tarvel.exe\r\n",
                    {L"[M]A.mid"}},
        HostileCase{"UpdaterInOtherCase",
                    "[Updater]\r\nVersion=3.3.3.4\r\nFileName=UPDATER.EXE\r\n",
                    {L"[M]A.mid"}},
        HostileCase{"ProgramOutsideTheFolder",
                    "[Tarvel]\r\nVersion=3.3.3.4\r\nFileName=..\\Tarvel.exe\r\n",
                    {L"[M]A.mid"}},
        HostileCase{"ProgramsAsNamed",
                    "[Updater]\r\nVersion=3.3.3.4\r\nFileName=Updater.exe\r\n"
                    "[Tarvel]\r\nVersion=3.3.3.4\r\n",
                    {L"[U]Updater -> 3.3.3.4", L"[E]Tarvel -> 3.3.3.4", L"[M]A.mid"}},
        HostileCase{"LanguageAsADll",
                    "[Language]\r\nversion.dll=1\r\nEnglish.ini.exe=1\r\nNew.ini=1\r\n",
                    {L"[L]New.ini", L"[M]A.mid"}},
        HostileCase{"MusicAsAProgram",
                    "[Music]\r\nplay.bat=1\r\nplay.exe=1\r\nmid=1\r\nA.mid=1\r\n",
                    {L"[M]A.mid"}},
        HostileCase{
            "MusicOfEveryKind",
            "[Music]\r\nB.MIDI=1\r\nC.wav=1\r\nD.mp3=1\r\nE.m3u=1\r\nF.wma=1\r\nA.mid=1\r\n",
            {L"[M]B.MIDI", L"[M]C.wav", L"[M]D.mp3", L"[M]A.mid"}},
        // A playlist names other files, \\host\share ones too: audio alone comes.
        HostileCase{"MusicAsAPlaylist",
                    "[Music]\r\nList.m3u=1\r\nList.M3U8=1\r\nA.mid=1\r\n",
                    {L"[M]A.mid"}},
        HostileCase{"MusicInfoAsLanguage",
                    "[MusicInfo]\r\nMusicInfo-1031.ini=1\r\nMusicInfo-1031.dat=1\r\n",
                    {L"[M]A.mid", L"[I]MusicInfo-1031.dat"}},
        HostileCase{"ScreenSaverAsAProgram",
                    "[Screen saver]\r\nTarvelTestEvil.exe=1\r\nTarvelTestEvil.dll=1\r\n",
                    {L"[M]A.mid"}},
        HostileCase{"InstallationAsADll",
                    "[Installation]\r\nversion.dll=1\r\nTarvel.exe=1\r\n",
                    {L"[M]A.mid"}},
        // Compiled help runs script: it comes inside a signed release alone, and an
        // older catalogue's [Help] is passed over.
        HostileCase{"HelpOfAnOlderCatalogue", "[Help]\r\n..=1\r\n1031=1\r\n", {L"[M]A.mid"}},
        // A screen saver's own section names the version its file must carry.
        HostileCase{"ScreenSaverWithoutVersion",
                    "[Screen saver]\r\nTarvelTestNew.scr=1\r\nTarvelTestOther.scr=1\r\n"
                    "[TarvelTestOther.scr]\r\nVersion=1.0.0.0\r\n",
                    {L"[M]A.mid", L"[S]TarvelTestOther.scr"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Someone who may write the installation folder rewrites the fetched catalogue
// once its signature has been checked: either they cannot, or nothing of theirs is
// offered.
TEST_F(UpdateFormTest, ACatalogueChangedAfterItsSignatureCheckOffersNothingOfTheChange) {
    PublishCatalogue("[Music]\r\nA.mid=1\r\n");
    bool changed = false, refused = false;
    fake_trust::duringCatalogueCheck = [&](const std::wstring& file) {
        UniqueFile writer(CreateFileW(file.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, TRUNCATE_EXISTING, 0, nullptr));
        refused = !writer && GetLastError() == ERROR_SHARING_VIOLATION;
        const std::string forged = "[Catalogue]\r\nSerial=1\r\n[Music]\r\nForged.mid=1\r\n";
        DWORD written = 0;
        changed = writer &&
                  WriteFile(writer.get(), forged.data(), static_cast<DWORD>(forged.size()),
                            &written, nullptr) &&
                  written == forged.size();
    };
    Check();
    EXPECT_TRUE(refused) << "no write was tried, or it failed for another reason";
    EXPECT_FALSE(changed) << "the catalogue could be written after its check";
    EXPECT_EQ(Entries(), std::vector<std::wstring>{L"[M]A.mid"});
}

TEST_F(UpdateFormTest, NothingNewSaysSoAndLeavesUpdateDisabled) {
    WriteFileBytes(dir / L"Language\\English.ini", "e");
    PublishCatalogue("[Updater]\r\nVersion=3.3.3.3\r\n[Language]\r\nEnglish.ini=1\r\n");
    Check();
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(Status(), texts.Msg().NoNewVersion);
    EXPECT_FALSE(form->ActionUpdate.Enabled());
}

struct BadCatalogue {
    const char* name;
    const char* rules;
    bool signatureMatches;
    std::wstring MessageTable::*status;  // what the user is told
};

class CatalogueRefusedTest : public UpdateFormTest,
                             public ::testing::WithParamInterface<BadCatalogue> {};

TEST_P(CatalogueRefusedTest, IsReportedByItsCauseAndLeavesNothingToInstallFrom) {
    const std::string catalogue = "[Music]\r\nA.mid=5\r\n";
    server().Put(L"Tarvel3/Update.ini", catalogue);
    server().Put(L"Tarvel3/Update.ini.sig", GetParam().signatureMatches
                                                ? fake_trust::Digest(catalogue)
                                                : fake_trust::Digest("other"));
    server().SetRules(GetParam().rules);
    Check();
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(Status(), texts.Msg().*GetParam().status);
    EXPECT_FALSE(test::PathExists(dir / L"Update.ini"));
    EXPECT_FALSE(test::PathExists(dir / L"Update.ini.sig"));
}

// A transfer that fails is the network's fault; a catalogue that arrived whole
// but is not the publisher's is not, and trying again later will not help.
INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueRefusedTest,
    ::testing::Values(
        BadCatalogue{"WrongSignature", "{}", false, &MessageTable::CatalogueNotTrusted},
        BadCatalogue{"MissingSignature", R"({"/Tarvel3/Update.ini.sig": {"status": 404}})", true,
                     &MessageTable::NetworkError},
        BadCatalogue{"CatalogueMissing", R"({"/Tarvel3/Update.ini": {"status": 404}})", true,
                     &MessageTable::NetworkError},
        BadCatalogue{"CatalogueCutShort", R"({"/Tarvel3/Update.ini": {"truncate": 5}})", true,
                     &MessageTable::NetworkError},
        BadCatalogue{"CatalogueStalls", R"({"/Tarvel3/Update.ini": {"stall": "body"}})", true,
                     &MessageTable::NetworkError}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateFormTest, EachRefusalSaysSomethingOfItsOwn) {
    const MessageTable& m = texts.Msg();
    const std::vector<std::wstring> refusals = {
        m.NetworkError,         m.CatalogueNotTrusted, m.NoCatalogueKey,
        m.CatalogueOutdated,    m.CatalogueExpired,    m.CatalogueFromTheFuture,
        m.CatalogueSerialAhead, m.CatalogueUndated,    m.CertificateRefused};
    for (size_t i = 0; i < refusals.size(); ++i)
        for (size_t j = i + 1; j < refusals.size(); ++j)
            EXPECT_NE(refusals[i], refusals[j]) << test::Narrow(refusals[i]);
}

struct SerialCase {
    const char* name;
    const char* accepted;  // the settings file's record before the check; nullptr: none
    std::string served;    // the catalogue's [Catalogue] section
    std::wstring MessageTable::*refusal;  // what the user is told; nullptr: used
    const char* recorded;                 // the record after the check
};

class CatalogueSerialTest : public UpdateFormTest,
                            public ::testing::WithParamInterface<SerialCase> {};

TEST_P(CatalogueSerialTest, OnlyAFreshCatalogueNotOlderThanTheNewestAcceptedIsUsed) {
    const SerialCase& c = GetParam();
    const IniFile settings(GetSettingsFileName());
    if (c.accepted) settings.WriteString(L"UpdateCatalogue", L"Serial", test::Widen(c.accepted));
    PublishCatalogue("[Catalogue]\r\n" + c.served + "[Music]\r\nA.mid=5\r\n");
    Check();
    EXPECT_NE(server().RequestLog().find("/Tarvel3/Update.ini.sig"), std::string::npos)
        << "no check ran";
    if (!c.refusal) {
        EXPECT_EQ(Entries(), std::vector<std::wstring>{L"[M]A.mid"});
        EXPECT_EQ(Status(), texts.Msg().Finished);
        EXPECT_EQ(settings.ReadString(L"UpdateCatalogue", L"Key", L"none"),
                  form->CatalogueBasis.keyId);
    } else {
        EXPECT_TRUE(Entries().empty());
        EXPECT_EQ(Status(), texts.Msg().*c.refusal);
        EXPECT_FALSE(form->ActionUpdate.Enabled());
        EXPECT_FALSE(test::PathExists(dir / L"Update.ini"));
    }
    EXPECT_EQ(settings.ReadString(L"UpdateCatalogue", L"Serial", L"none"), test::Widen(c.recorded));
}

const std::string Dated = test::CatalogueDates();
const auto Outdated = &MessageTable::CatalogueOutdated;

INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueSerialTest,
    ::testing::Values(
        SerialCase{"FirstOne", nullptr, "Serial=5\r\n" + Dated, nullptr, "5"},
        SerialCase{"Newer", "5", "Serial=7\r\n" + Dated, nullptr, "7"},
        SerialCase{"SameAgain", "7", "Serial=7\r\n" + Dated, nullptr, "7"},
        SerialCase{"Older", "7", "Serial=6\r\n" + Dated, Outdated, "7"},
        SerialCase{"MuchOlder", "20261215100000", "Serial=20251215100000\r\n" + Dated, Outdated,
                   "20261215100000"},
        SerialCase{"WithoutSerial", nullptr, Dated, Outdated, "none"},
        SerialCase{"WithoutSerialAfterOne", "3", "", Outdated, "3"},
        SerialCase{"Zero", nullptr, "Serial=0\r\n" + Dated, Outdated, "none"},
        SerialCase{"Negative", nullptr, "Serial=-4\r\n" + Dated, Outdated, "none"},
        SerialCase{"NotANumber", nullptr, "Serial=12a\r\n" + Dated, Outdated, "none"},
        SerialCase{"TooLong", nullptr, "Serial=99999999999999999999\r\n" + Dated, Outdated, "none"},
        // A damaged record does not lock the user out; the next catalogue mends it.
        SerialCase{"DamagedRecord", "x", "Serial=2\r\n" + Dated, nullptr, "2"},
        // Each kind of stale or overreaching catalogue says so in its own words.
        SerialCase{"WithoutDates", nullptr, "Serial=5\r\n", &MessageTable::CatalogueUndated,
                   "none"},
        SerialCase{"Expired", "3",
                   "Serial=5\r\nPublished=2026-11-01T10:00:00Z\r\nExpires=2026-12-01T10:00:00Z\r\n",
                   &MessageTable::CatalogueExpired, "3"},
        SerialCase{"FromTheFuture", nullptr,
                   "Serial=5\r\nPublished=2026-12-20T10:00:00Z\r\nExpires=2027-01-20T10:00:00Z\r\n",
                   &MessageTable::CatalogueFromTheFuture, "none"},
        SerialCase{"SerialAhead", nullptr, "Serial=9999999999999999999\r\n" + Dated,
                   &MessageTable::CatalogueSerialAhead, "none"},
        // Kept by an Updater that kept no key: the largest serial holds nothing back.
        SerialCase{"LargestKeptWithoutKey", "9999999999999999999", "Serial=5\r\n" + Dated, nullptr,
                   "5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateFormTest, ABuildWithoutACatalogueKeyFetchesNothingAndSaysWhy) {
    fake_trust::catalogueKey = false;
    PublishCatalogue("[Music]\r\nA.mid=5\r\n");
    Check();
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(Status(), texts.Msg().NoCatalogueKey);
    EXPECT_EQ(server().RequestLog(), "");
    EXPECT_FALSE(test::PathExists(dir / L"Update.ini"));
    // A silent run ends unseen.
    form->SetSilentRun(true);
    form->TimerCheckTimer();
    EXPECT_TRUE(form->Closed());
    EXPECT_FALSE(form->Visible());
    // The same catalogue, with the key: fetched and offered.
    fake_trust::catalogueKey = true;
    form = std::make_unique<TUpdateForm>(texts);
    form->SetServerUrls(server().Origin() + L"/Tarvel3/", server().Origin() + L"/Tarvel3/Update/");
    form->CatalogueBasis = CatalogueBasis();
    form->Create();
    Check();
    EXPECT_EQ(Entries(), std::vector<std::wstring>{L"[M]A.mid"});
    EXPECT_NE(server().RequestLog().find("/Tarvel3/Update.ini"), std::string::npos);
}

// The machine's administrators bring the new versions of an installation for every
// user: the Updater says so, fetches nothing and installs nothing, even when asked.
TEST_F(UpdateFormTest, MachineWideOffersNothingAndFetchesNothing) {
    const std::string published = PublishFile(L"Music/A.mid", "a");
    PublishCatalogue("[Music]\r\nA.mid=1\r\n[A.mid]\r\nSHA256=" + published + "\r\n");
    Check();  // per user: fetched and offered
    ASSERT_EQ(Entries(), std::vector<std::wstring>{L"[M]A.mid"});
    const test::MachineWideScope scope;
    form = std::make_unique<TUpdateForm>(texts);
    form->SetServerUrls(server().Origin() + L"/Tarvel3/", server().Origin() + L"/Tarvel3/Update/");
    form->CatalogueBasis = CatalogueBasis();
    form->Create();
    EXPECT_EQ(Status(), texts.Msg().UpdatesManaged);
    EXPECT_FALSE(form->ActionCheckNew.Enabled());
    EXPECT_FALSE(form->ActionUpdate.Enabled());
    const std::string requests = server().RequestLog();
    form->ActionCheckNewExecute();
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(Status(), texts.Msg().UpdatesManaged);
    Offer(L"[M]A.mid");
    test::BoxWatcher boxes;
    Update();
    EXPECT_FALSE(test::PathExists(dir / L"Music\\A.mid"));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(server().RequestLog(), requests);
    // A silent run ends unseen.
    form->CLBUpdateList.Clear();
    form->SetSilentRun(true);
    form->TimerCheckTimer();
    EXPECT_TRUE(form->Closed());
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(server().RequestLog(), requests);
}

TEST_F(UpdateFormTest, ACatalogueOverItsSizeLimitIsRefused) {
    const std::string catalogue =
        "[Music]\r\nA.mid=5\r\n;" + std::string(TUpdateForm::MaxCatalogueBytes, 'x');
    PublishCatalogue(catalogue);
    Check();
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(Status(), texts.Msg().NetworkError);
}

TEST_F(UpdateFormTest, AVersionThatDoesNotConvertStopsTheCheckKeepingEarlierEntries) {
    DeleteFileW((dir / L"Tarvel.exe").c_str());  // no version information to compare
    PublishCatalogue(
        "[Updater]\r\nVersion=3.3.3.4\r\n[Tarvel]\r\nVersion=3.3.3.4\r\n[Music]\r\nA.mid=1\r\n");
    Check();
    EXPECT_EQ(Entries(), std::vector<std::wstring>{L"[U]Updater -> 3.3.3.4"});
    EXPECT_EQ(Status(), texts.Msg().NetworkError);
    EXPECT_FALSE(form->ActionUpdate.Enabled());
}

TEST_F(UpdateFormTest, UnselectingAllEnabledEntriesDisablesUpdateAndSelectingOneEnablesIt) {
    PublishCatalogue("[Music]\r\nA.mid=1\r\nB.mid=1\r\nC.mid=1\r\n");
    Check();
    ASSERT_EQ(form->CLBUpdateList.Count(), 3);
    auto click = [&](int i) {
        form->CLBUpdateList.SetItemIndex(i);
        form->CLBUpdateList.ToggleItem(i);
    };
    click(0);
    click(1);
    EXPECT_TRUE(form->ActionUpdate.Enabled());
    click(2);
    EXPECT_FALSE(form->ActionUpdate.Enabled());
    EXPECT_EQ(form->CheckedCount(), 0);
    click(1);
    EXPECT_TRUE(form->ActionUpdate.Enabled());
}

TEST_F(UpdateFormTest, ADisabledEntryCannotBeUnchecked) {
    PublishCatalogue("[Updater]\r\nVersion=3.3.3.4\r\n");
    Check();
    form->CLBUpdateList.SetItemIndex(0);
    form->CLBUpdateList.ToggleItem(0);
    EXPECT_TRUE(Checked(0));
    EXPECT_TRUE(form->ActionUpdate.Enabled());
}

TEST_F(UpdateFormTest, AnUpdateRunInstallsEveryFileKindInItsPlace) {
    const std::string language = "[UpdateForm]\r\n", music = std::string(1000, 'm'), info = "info",
                      saver = NewSaverStandIn();
    const std::string catalogue =
        "[Language]\r\nDeutsch - 1031.ini=31\r\n[Deutsch - 1031.ini]\r\nSHA256=" +
        PublishFile(L"Language/Deutsch - 1031.ini", language) +
        "\r\n[Music]\r\nCanon in D.mid=2000\r\n[Canon in D.mid]\r\nSHA256=" +
        PublishFile(L"Music/Canon in D.mid", music) +
        "\r\n[MusicInfo]\r\nMusicInfo-1031.dat=4\r\n[MusicInfo-1031.dat]\r\nSHA256=" +
        PublishFile(L"Music/Info/MusicInfo-1031.dat", info) +
        "\r\n[Screen saver]\r\nTarvelTestNew.scr=3\r\n[TarvelTestNew.scr]\r\nVersion=3.3.3.4\r\nSHA256=" +
        PublishFile(L"Screen Saver/TarvelTestNew.scr", saver) + "\r\n";
    const std::wstring saverPath = SaverPath(L"TarvelTestNew.scr");
    PublishCatalogue(catalogue);
    Check();
    ASSERT_EQ(form->CLBUpdateList.Count(), 4);
    Update();
    EXPECT_EQ(Entries(),
              (std::vector<std::wstring>{
                  L"[L]Deutsch - 1031.ini -> Success!", L"[M]Canon in D.mid -> Success!",
                  L"[I]MusicInfo-1031.dat -> Success!", L"[S]TarvelTestNew.scr -> Success!"}));
    EXPECT_EQ(ReadFileBytes(dir / L"Language\\Deutsch - 1031.ini"), language);
    EXPECT_EQ(ReadFileBytes(dir / L"Music\\Canon in D.mid"), music);
    EXPECT_EQ(ReadFileBytes(dir / L"Music\\Info\\MusicInfo-1031.dat"), info);
    EXPECT_EQ(ReadFileBytes(saverPath), saver);
    for (const wchar_t* left : {L"Language\\Deutsch - 1031.ini.tmp", L"Music\\Canon in D.mid.tmp"})
        EXPECT_FALSE(test::PathExists(dir / left));
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Enabled(i)) << i;
    EXPECT_EQ(Status(), texts.Msg().Finished);
    EXPECT_FALSE(form->ActionUpdate.Enabled());
    EXPECT_TRUE(form->ActionCheckNew.Enabled());  // the run gave it back
    // The last file's size was given as 3 bytes: a full bar.
    EXPECT_EQ(form->ProgressBar.Position(), 100);
    // Only the screen saver is a program.
    ASSERT_EQ(fake_trust::programChecks.size(), 1u);
    EXPECT_EQ(fake_trust::programChecks[0].first, saverPath + L".tmp");
    EXPECT_EQ(fake_trust::programChecks[0].second, GetExeFileName());
    // A second check offers none of it again.
    Check();
    EXPECT_TRUE(Entries().empty());
}

TEST_F(UpdateFormTest, TheProgressBarFollowsTheCatalogueSize) {
    const std::string music(1000, 'm');
    PublishCatalogue("[Music]\r\nA.mid=2000\r\n[A.mid]\r\nSHA256=" +
                     PublishFile(L"Music/A.mid", music) + "\r\n");
    Check();
    Update();
    EXPECT_EQ(form->ProgressBar.Position(), 50);
    EXPECT_TRUE(form->Downloading());
}

// A download on a slow line runs on the worker: the window answers all along with
// Check and Update disabled, and a close stops it, leaving no part of the file.
// Check and Update stay disabled from before the first transfer's worker starts to
// the end of the run: during each download and between the files.
TEST_F(UpdateFormTest, DuringADownloadTheWindowAnswersAndACloseStopsIt) {
    WriteFileBytes(dir / L"Music\\Kept.mid", "kept");
    const std::string music(400000, 'm');
    PublishCatalogue("[Music]\r\nFast.mid=4\r\nSlow.mid=400000\r\n[Fast.mid]\r\nSHA256=" +
                     PublishFile(L"Music/Fast.mid", "fast") +
                     "\r\n[Slow.mid]\r\nSHA256=" + PublishFile(L"Music/Slow.mid", music) + "\r\n");
    server().SetRules(R"({"/Tarvel3/Update/Music/Slow.mid": {"trickle": 2000}})");
    Check();
    ASSERT_EQ(Entries(), (std::vector<std::wstring>{L"[M]Fast.mid", L"[M]Slow.mid"}));
    const HWND window = form->Handle(), check = form->ButtonCheck.Handle(),
               update = form->ButtonUpdate.Handle();
    const auto anyEnabled = [=] { return IsWindowEnabled(check) || IsWindowEnabled(update); };
    // Before the run both buttons answer: the samples below could see them so.
    ASSERT_TRUE(IsWindowEnabled(check) && IsWindowEnabled(update));
    std::atomic<int> workSamples{0}, workEnabled{0};
    const auto shownProgress = form->IdHTTP.OnWork;
    form->IdHTTP.OnWork = [&, shownProgress](uint64_t count) {
        ++workSamples;
        if (anyEnabled()) ++workEnabled;
        shownProgress(count);
    };
    // After the first file's download, before the second's.
    int hashSamples = 0, hashEnabled = 0;
    fake_trust::duringFileHash = [&](const std::wstring&) {
        ++hashSamples;
        if (anyEnabled()) ++hashEnabled;
    };
    const std::wstring partial = dir / L"Music\\Slow.mid.tmp";
    std::atomic<int> answered{0}, enabledSeen{0};
    std::atomic<bool> began{false};
    // The user, from outside the window's thread.
    std::thread user([&] {
        began = test::WaitUntil([&] { return test::PathExists(partial); }, 10000);
        for (int sample = 0; sample < 8; ++sample) {
            DWORD_PTR ignored = 0;
            if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored))
                ++answered;
            if (anyEnabled()) ++enabledSeen;
            Sleep(100);
        }
        PostMessageW(window, WM_CLOSE, 0, 0);
    });
    Update();
    user.join();
    ASSERT_TRUE(began) << "no download began";
    EXPECT_EQ(answered, 8);
    EXPECT_EQ(enabledSeen, 0);
    EXPECT_GT(workSamples, 0);
    EXPECT_EQ(workEnabled, 0);
    EXPECT_EQ(hashSamples, 1);
    EXPECT_EQ(hashEnabled, 0);
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(Entries(),
              (std::vector<std::wstring>{L"[M]Fast.mid -> " + texts.Msg().UpdateSuccess,
                                         L"[M]Slow.mid -> " + texts.Msg().UpdateFailure}));
    EXPECT_EQ(ReadFileBytes(dir / L"Music\\Fast.mid"), "fast");
    EXPECT_FALSE(test::PathExists(partial));
    EXPECT_FALSE(test::PathExists(dir / L"Music\\Slow.mid"));
    EXPECT_EQ(ReadFileBytes(dir / L"Music\\Kept.mid"), "kept");
}

TEST_F(UpdateFormTest, AFailedEntryDeletesItsDownloadKeepsTheOldFileAndTheRunGoesOn) {
    WriteFileBytes(dir / L"Music\\Old.mid", "old music");
    WriteFileBytes(dir / L"Language\\Old.ini", "old language");
    SetWriteTime(dir / L"Language\\Old.ini", 2020, 1, 1, 0, 0, 0);
    WriteFileBytes(dir / L"Help\\Old", "");
    const std::string good = PublishFile(L"Music/Good.mid", "good");
    PublishFile(L"Music/Missing.mid", "never served");
    PublishFile(L"Language/Old.ini", "tampered");
    PublishFile(L"Music/NoHash.mid", "no hash");
    PublishFile(L"Screen Saver/TarvelTestUntrusted.scr", "unsigned");
    PublishFile(L"Music/Empty.mid", "");
    const std::wstring saver = SaverPath(L"TarvelTestUntrusted.scr");
    PublishCatalogue(
        "[Language]\r\nOld.ini=1\r\n[Old.ini]\r\nModified=2026-01-01T00:00:00Z\r\nSHA256=" +
        fake_trust::Digest("what was published") +
        "\r\n[Music]\r\nMissing.mid=1\r\nNoHash.mid=1\r\nEmpty.mid=1\r\nGood.mid=1\r\n"
        "[Missing.mid]\r\nSHA256=" +
        fake_trust::Digest("never served") + "\r\n[Empty.mid]\r\nSHA256=" + fake_trust::Digest("") +
        "\r\n[Good.mid]\r\nSHA256=" + good +
        "\r\n[Screen saver]\r\nTarvelTestUntrusted.scr=1\r\n[TarvelTestUntrusted.scr]\r\n"
        "Version=3.3.3.4\r\nSHA256=" +
        fake_trust::Digest("unsigned") + "\r\n");
    server().SetRules(R"({"/Tarvel3/Update/Music/Missing.mid": {"status": 404}})");
    fake_trust::programsTrusted = false;
    Check();
    Update();
    EXPECT_EQ(Entries(),
              (std::vector<std::wstring>{L"[L]Old.ini -> Failure!", L"[M]Missing.mid -> Failure!",
                                         L"[M]NoHash.mid -> Failure!", L"[M]Empty.mid -> Failure!",
                                         L"[M]Good.mid -> Success!",
                                         L"[S]TarvelTestUntrusted.scr -> Failure!"}));
    EXPECT_EQ(ReadFileBytes(dir / L"Language\\Old.ini"), "old language");
    for (const std::wstring& left :
         {dir / L"Language\\Old.ini.tmp", dir / L"Music\\Missing.mid.tmp",
          dir / L"Music\\NoHash.mid", dir / L"Music\\NoHash.mid.tmp", dir / L"Music\\Empty.mid",
          dir / L"Music\\Empty.mid.tmp", saver, saver + L".tmp"})
        EXPECT_FALSE(test::PathExists(left)) << test::Narrow(left);
    EXPECT_EQ(ReadFileBytes(dir / L"Music\\Good.mid"), "good");
}

TEST_F(UpdateFormTest, AReplaceThatFailsKeepsTheOldFileWhole) {
    WriteFileBytes(dir / L"Music\\A.mid", "old");
    PublishCatalogue(
        "[Music]\r\nA.mid=3\r\n[A.mid]\r\nSHA256=" + PublishFile(L"Music/A.mid", "new") + "\r\n");
    {
        // Someone reads the old file and lets nobody delete or replace it.
        UniqueFile reader(CreateFileW((dir / L"Music\\A.mid").c_str(), GENERIC_READ,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(reader);
        Check();  // fetches the catalogue; A.mid exists, so nothing is listed
        Offer(L"[M]A.mid");
        Update();
    }
    EXPECT_EQ(Entries(), std::vector<std::wstring>{L"[M]A.mid -> Failure!"});
    EXPECT_EQ(ReadFileBytes(dir / L"Music\\A.mid"), "old");
}

class HostileNameTest : public UpdateFormTest,
                        public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(HostileNameTest, IsNeverFetchedNorWritten) {
    PublishCatalogue("[Updater]\r\nFileName=\r\n");
    Check();
    const std::wstring name = GetParam();
    const std::wstring entry = name.empty() ? L"[U]Updater -> 9.9.9.9" : L"[L]" + name;
    Offer(entry);
    Update();
    EXPECT_EQ(Entries(), std::vector<std::wstring>{entry + L" -> Failure!"});
    // The catalogue is the only request.
    EXPECT_NE(server().RequestLog().find("/Tarvel3/Update.ini"), std::string::npos);
    EXPECT_EQ(server().RequestLog().find("/Tarvel3/Update/"), std::string::npos);
    EXPECT_FALSE(test::PathExists(dir / L"x.tmp"));
    EXPECT_FALSE(test::PathExists(L"C:\\x.tmp"));
    // A plain name in the same place is fetched.
    PublishCatalogue("[Language]\r\nPlain.ini=1\r\n[Plain.ini]\r\nSHA256=" +
                     PublishFile(L"Language/Plain.ini", "p") + "\r\n");
    Check();
    ASSERT_EQ(Entries(), std::vector<std::wstring>{L"[L]Plain.ini"});
    Update();
    EXPECT_NE(server().RequestLog().find("/Tarvel3/Update/Language/Plain.ini"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Names, HostileNameTest,
                         ::testing::Values(L"..\\x", L"C:x", L"\\\\srv\\x", L"a/b", L"a:b",
                                           L"NUL.ini", L"COM1", L".", L"..", L""));

TEST_F(UpdateFormTest, AFolderThatCannotBeMadeStopsTheRunWithTheErrorReport) {
    test::RemoveTree(dir / L"Music\\");
    PublishCatalogue("[MusicInfo]\r\nMusicInfo-1033.dat=1\r\n[Music]\r\nA.mid=1\r\n");
    Offer(L"[I]MusicInfo-1033.dat");
    Offer(L"[M]A.mid");
    form->ActionUpdate.SetEnabled(true);
    try {
        form->ActionUpdate.Execute();
        FAIL() << "no error";
    } catch (const TarvelError& error) {
        EXPECT_EQ(error.Message(), SystemErrorMessage(texts.Msg().CreateError + GetMusicInfoDir(),
                                                      ERROR_PATH_NOT_FOUND));
    }
    EXPECT_EQ(Entries(), (std::vector<std::wstring>{L"[I]MusicInfo-1033.dat", L"[M]A.mid"}));
    EXPECT_TRUE(Enabled(1));
    EXPECT_TRUE(form->ActionUpdate.Enabled());
}

TEST_F(UpdateFormTest, TheUpdatersOwnFileTakesItsPlaceAndEndsTheRun) {
    const std::string updater = NextUpdaterStandIn();
    PublishCatalogue(
        "[Updater]\r\nVersion=3.3.3.4\r\nFileName=Updater.exe\r\nSHA256=" +
        PublishFile(L"Updater.exe", updater) +
        "\r\n[Music]\r\nA.mid=1\r\n[A.mid]\r\nSHA256=" + PublishFile(L"Music/A.mid", "a") + "\r\n");
    test::BoxWatcher boxes;
    Check();
    ASSERT_EQ(form->CLBUpdateList.Count(), 2);
    Update();
    EXPECT_EQ(Entries(),
              (std::vector<std::wstring>{L"[U]Updater -> 3.3.3.4 -> Success!", L"[M]A.mid"}));
    EXPECT_TRUE(form->UpdateSelf());
    EXPECT_TRUE(form->Closed());
    // In place, the running one beside it under another name; held until the start.
    EXPECT_TRUE(form->TakeUpdaterHandOff());
    EXPECT_EQ(ReadFileBytes(dir / L"Updater.exe"), updater);
    EXPECT_EQ(ReadFileBytes(dir / L"Updater.exe.old"), StandIn());
    EXPECT_FALSE(test::PathExists(dir / L"Updater.exe.tmp"));
    EXPECT_FALSE(test::PathExists(dir / L"Music\\A.mid"));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, texts.Msg().UpdateUpdaterFirst);
    EXPECT_EQ(boxes.Boxes()[0].caption, texts.Msg().UpdaterTitle);
    EXPECT_EQ(boxes.Boxes()[0].icon, test::BoxIcon::Information);
}

// What it installs runs from the installation folder: nothing goes into one that
// another user may change. Wine keeps only whether Everyone may write, so that
// is the change shown here; FolderAccessTest holds the rule's other entries.
TEST_F(UpdateFormTest, NothingIsInstalledIntoAFolderOthersMayChange) {
    const std::wstring user = test::CurrentUserSid();
    ASSERT_FALSE(user.empty());
    PublishCatalogue("[Music]\r\nA.mid=1\r\n[A.mid]\r\nSHA256=" + PublishFile(L"Music/A.mid", "a") +
                     "\r\n");
    struct Case {
        const char* name;
        const wchar_t* everyone;
        bool installed;
    };
    const Case cases[] = {
        {"Everyone may change it", L"FA", false},
        {"Everyone may read and run it", L"0x1200a9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::SetFolderDacl(dir.Path(), L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;" + user +
                                                        L")(A;OICI;" + c.everyone + L";;;WD)"));
        test::BoxWatcher boxes;
        Check();
        ASSERT_EQ(form->CLBUpdateList.Count(), 1);
        Update();
        EXPECT_EQ(test::PathExists(dir / L"Music\\A.mid"), c.installed);
        EXPECT_EQ(server().RequestLog().find("/Tarvel3/Update/Music/A.mid") != std::string::npos,
                  c.installed);
        if (c.installed) {
            EXPECT_TRUE(boxes.Boxes().empty());
        } else {
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].text, texts.Msg().FolderOthersMayChange);
            EXPECT_EQ(boxes.Boxes()[0].caption, texts.Msg().UpdaterTitle);
            EXPECT_EQ(boxes.Boxes()[0].icon, test::BoxIcon::Error);
            EXPECT_EQ(Entries(), std::vector<std::wstring>{L"[M]A.mid"});
        }
    }
}

// The running Updater's file is open elsewhere without leave to rename it: the
// hand-off fails, and the entry says so; no box promises a restart.
TEST_F(UpdateFormTest, AnUpdaterThatCannotStepAsideShowsTheFailure) {
    const std::string updater = NextUpdaterStandIn();
    PublishCatalogue("[Updater]\r\nVersion=3.3.3.4\r\nFileName=Updater.exe\r\nSHA256=" +
                     PublishFile(L"Updater.exe", updater) + "\r\n");
    Check();
    ASSERT_EQ(form->CLBUpdateList.Count(), 1);
    UniqueFile elsewhere = test::HoldForReading(dir / L"Updater.exe");
    ASSERT_TRUE(elsewhere);
    test::BoxWatcher boxes;
    Update();
    EXPECT_EQ(Entries(), std::vector<std::wstring>{L"[U]Updater -> 3.3.3.4 -> Failure!"});
    ASSERT_EQ(fake_trust::programChecks.size(), 1u) << "the download was never checked";
    EXPECT_FALSE(form->UpdateSelf());
    EXPECT_FALSE(form->Closed());
    EXPECT_TRUE(boxes.Boxes().empty());
    elsewhere.reset();
    EXPECT_EQ(ReadFileBytes(dir / L"Updater.exe"), StandIn());
    EXPECT_FALSE(test::PathExists(dir / L"Updater.exe.old"));
    EXPECT_FALSE(test::PathExists(dir / L"Updater.exe.tmp"));
}

TEST_F(UpdateFormTest, EveryCloseDeletesTheCatalogueAndWritesLastUpdate) {
    PublishCatalogue("[Music]\r\nA.mid=1\r\n");
    Check();
    ASSERT_TRUE(test::PathExists(dir / L"Update.ini"));
    const double before = NowAsDateTime();
    form->ActionClose.Execute();
    EXPECT_TRUE(form->Closed());
    EXPECT_FALSE(test::PathExists(dir / L"Update.ini"));
    const double written =
        IniFile(GetSettingsFileName()).ReadDateTime(SectionUpdate, L"LastUpdate", 0);
    EXPECT_GE(written, before - 2.0 / 86400);
    EXPECT_LE(written, NowAsDateTime() + 2.0 / 86400);
}

TEST_F(UpdateFormTest, ASilentCheckThatFindsNothingClosesTheWindowUnseen) {
    server().SetRules(R"({"/Tarvel3/Update.ini": {"status": 503}})");
    form->SetSilentRun(true);
    // As a silent run starts: hidden, its timer armed.
    ASSERT_FALSE(form->Visible());
    ASSERT_TRUE(form->TimerCheck.Enabled());
    form->TimerCheckTimer();
    EXPECT_NE(server().RequestLog().find("/Tarvel3/Update.ini"), std::string::npos)
        << "no check ran";
    EXPECT_TRUE(form->Closed());
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->TimerCheck.Enabled());
    EXPECT_GT(IniFile(GetSettingsFileName()).ReadDateTime(SectionUpdate, L"LastUpdate", 0), 0);
}

// A silent run's hidden check ends at its bound whatever the server does: here a
// catalogue that trickles, on a stepped clock (a second a look) with limits under
// which the transfer alone would run for hours. The same check with the window
// shown has no such bound and gets the catalogue.
TEST_F(UpdateFormTest, AHiddenCheckEndsAtItsBoundWhileAShownOneWaitsForTheServer) {
    PublishCatalogue("[Music]\r\nA.mid=1\r\n");
    server().SetRules(R"({"/Tarvel3/Update.ini": {"trickle": 5}})");
    uint64_t now = 0;
    form->IdHTTP.Clock = [&] { return now += 1000; };
    form->IdHTTP.Limits = {.allowanceMs = 3600 * 1000, .floorBytesPerSecond = 1};
    form->HiddenCheckMs = 5000;
    form->SetSilentRun(true);
    form->Show();
    form->TimerCheckTimer();
    EXPECT_EQ(Entries(), std::vector<std::wstring>{L"[M]A.mid"});
    form->Hide();
    form->TimerCheckTimer();
    EXPECT_EQ(Status(), texts.Msg().NetworkError);
    EXPECT_TRUE(Entries().empty());
    EXPECT_TRUE(form->Closed());
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(form->IdHTTP.CutOff(), 0u) << "the bound outlived the hidden check";
}

// The promise in numbers: the hidden check's transfers, then at most one wait for
// the server (its time-out), and the timer's second before the check.
TEST(HiddenCheckBound, StaysWithinTwoMinutes) {
    Texts texts;
    TUpdateForm form(texts);
    EXPECT_EQ(form.HiddenCheckMs, TUpdateForm::DefaultHiddenCheckMs);
    EXPECT_LE(1000 + TUpdateForm::DefaultHiddenCheckMs + form.IdHTTP.TimeoutMs(), 120000u);
}

// Requests so far for one path of the server.
int RequestsFor(const std::string& log, const std::string& path) {
    int n = 0;
    const std::string quoted = "\"path\": \"" + path + "\"";
    for (size_t at = log.find(quoted); at != std::string::npos; at = log.find(quoted, at + 1)) ++n;
    return n;
}

TEST_F(UpdateFormTest, ASilentCheckThatFindsSomethingShowsTheWindowAndChecksOnceMoreOnly) {
    // The program the user is typing into.
    Form typing(L"Typing", FormDesc{.caption = L"Typing", .clientWidth = 200, .clientHeight = 80});
    typing.Show();
    ASSERT_TRUE(test::PumpUntil([&] { return GetForegroundWindow() == typing.Handle(); }, 5000));
    PublishCatalogue("[Music]\r\nA.mid=1\r\n");
    form->SetSilentRun(true);
    form->TimerCheckTimer();
    EXPECT_FALSE(form->Closed());
    EXPECT_TRUE(form->Visible());
    // Becoming visible arms the one check that follows.
    EXPECT_TRUE(form->TimerCheck.Enabled());
    EXPECT_EQ(Entries(), std::vector<std::wstring>{L"[M]A.mid"});
    form->TimerCheckTimer();
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(Entries(), std::vector<std::wstring>{L"[M]A.mid"});
    // The window was already shown: no further check is armed.
    EXPECT_FALSE(form->TimerCheck.Enabled());
    const std::string log = server().RequestLog();
    EXPECT_EQ(RequestsFor(log, "/Tarvel3/Update.ini"), 2) << log;
    EXPECT_EQ(RequestsFor(log, "/Tarvel3/Update.ini.sig"), 2) << log;
    // The keyboard stays with the program the user types into; the Update button
    // takes it when the user comes to the window. First, what showing the window
    // queued is handled: the queue runs dry with the window on screen.
    ASSERT_TRUE(test::PumpUntil(
        [&] {
            MSG pending;
            return IsWindowVisible(form->Handle()) &&
                   !PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE);
        },
        5000));
    EXPECT_EQ(GetForegroundWindow(), typing.Handle());
    EXPECT_FALSE(form->ButtonUpdate.Focused());
    SetForegroundWindow(form->Handle());
    EXPECT_TRUE(test::PumpUntil([&] { return form->ButtonUpdate.Focused(); }, 5000));
}

// The settings file held open without sharing (root ignores read-only bits under
// Wine), so LastUpdate cannot be written.
struct UnwritableClose {
    const char* name;
    bool shown;  // the user saw the window
};

class UnwritableSettingsTest : public UpdateFormTest,
                               public ::testing::WithParamInterface<UnwritableClose> {};

TEST_P(UnwritableSettingsTest, StillCloseTheWindowAndKeepWhatItNeeds) {
    PublishCatalogue("[Updater]\r\nVersion=3.3.3.4\r\n");
    if (GetParam().shown) {
        form->Show();
        Check();
        ASSERT_EQ(form->CLBUpdateList.Count(), 1);
    }
    {
        UniqueFile held(CreateFileW(GetSettingsFileName().c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        test::BoxWatcher boxes;
        if (GetParam().shown) {
            form->ActionClose.Execute();
        } else {
            // A silent run that finds nothing closes the window it never showed.
            server().SetRules(R"({"/Tarvel3/Update.ini": {"status": 503}})");
            form->TimerCheckTimer();
        }
        EXPECT_TRUE(form->Closed());
        EXPECT_FALSE(form->Visible());
        EXPECT_FALSE(test::PathExists(dir / L"Update.ini"));
        if (GetParam().shown) {
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].icon, test::BoxIcon::Error);
            EXPECT_NE(boxes.Boxes()[0].text.find(GetSettingsFileName()), std::wstring::npos)
                << test::Narrow(boxes.Boxes()[0].text);
        } else {
            EXPECT_TRUE(boxes.Boxes().empty());
        }
    }
    // Nothing the window works with went with the failed write: shown again, it checks.
    server().SetRules("{}");
    form->Show();
    Check();
    EXPECT_EQ(Entries(), std::vector<std::wstring>{L"[U]Updater -> 3.3.3.4"});
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableSettingsTest,
                         ::testing::Values(UnwritableClose{"ShownWindowSaysSo", true},
                                           UnwritableClose{"UnseenSilentRunEndsQuietly", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateFormTest, TheWindowSpeaksTheLanguageOfTheSettingsFile) {
    form.reset();
    WriteLanguage(L"Deutsch - 1031",
                  "[UpdateForm]\r\nActionCheckNew.Caption=Pr\xfc"
                  "fen\r\nLUpdateList.Caption=Neu:\r\n"
                  "[Message]\r\nMsgNoNewVersion=Nichts Neues\r\n");
    WriteFileBytes(GetSettingsFileName(), "[Settings]\r\nLanguage=Deutsch - 1031\r\n");
    form = std::make_unique<TUpdateForm>(texts);
    form->SetServerUrls(server().Origin() + L"/Tarvel3/", server().Origin() + L"/Tarvel3/Update/");
    form->CatalogueBasis = CatalogueBasis();
    form->Create();
    EXPECT_EQ(form->ButtonCheck.Caption(),
              L"Pr\u00fc"
              L"fen");
    EXPECT_EQ(form->LUpdateList.Caption(), L"Neu:");
    PublishCatalogue("");
    Check();
    EXPECT_EQ(Status(), L"Nichts Neues");
}

// ---- Replacing Tarvel --------------------------------------------------------------------

class TarvelReplaceTest : public UpdateFormTest {
protected:
    void SetUp() override {
        UpdateFormTest::SetUp();
        newTarvel = NextStandIn();
        PublishCatalogue("[Tarvel]\r\nVersion=3.3.3.4\r\nFileName=Tarvel.exe\r\nSHA256=" +
                         PublishFile(L"Tarvel.exe", newTarvel) + "\r\n");
        form->CloseAnswerTimeoutMs = 1500;
    }
    void TearDown() override {
        if (running.handle) running.Kill();
        UpdateFormTest::TearDown();
    }
    // The old Tarvel running from the installation folder, its window answering as told.
    void StartOldTarvel(const wchar_t* mode) {
        running = test::StartProcess(dir / L"Tarvel.exe", mode);
        ASSERT_TRUE(test::WaitUntil(
            [] {
                return FindWindowW(identity::ApplicationClass, identity::TarvelTitle) != nullptr;
            },
            15000));
    }
    std::string Started() { return ReadFileBytes(dir / L"started.txt"); }
    bool WaitStarted() {
        return test::WaitUntil([&] { return !Started().empty(); }, 15000);
    }
    // A Tarvel started wrongly writes its record a while after Update() returns:
    // longer than a start that was meant takes here. Then, as the control, the
    // installed Tarvel started as the Updater starts it must be seen in the same time.
    bool StaysUnstarted() {
        if (test::WaitUntil([&] { return !Started().empty(); }, 5000)) return false;
        EXPECT_TRUE(StartProgram(L"\"" + (dir / L"Tarvel.exe") + L"\"", {.show = SW_HIDE}));
        EXPECT_TRUE(test::WaitUntil([&] { return !Started().empty(); }, 5000))
            << "a start is not seen in time";
        return true;
    }
    void RunUpdate() {
        Check();
        ASSERT_EQ(form->CLBUpdateList.Count(), 1);
        Update();
    }

    std::string newTarvel;
    test::Process running;
};

TEST_F(TarvelReplaceTest, WithoutARunningTarvelTheNewOneIsPutInPlaceAndStartedHidden) {
    test::BoxWatcher boxes;
    RunUpdate();
    EXPECT_EQ(Entries(), std::vector<std::wstring>{L"[E]Tarvel -> 3.3.3.4 -> Success!"});
    EXPECT_EQ(ReadFileBytes(dir / L"Tarvel.exe"), newTarvel);
    EXPECT_FALSE(test::PathExists(dir / L"Tarvel.exe.tmp"));
    ASSERT_TRUE(WaitStarted());
    EXPECT_EQ(Started(), "show=0\n");
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_EQ(fake_trust::programChecks.size(), 1u);
    EXPECT_EQ(fake_trust::programChecks[0].first, dir / L"Tarvel.exe.tmp");
}

TEST_F(TarvelReplaceTest, ARunningTarvelThatAgreesIsClosedReplacedAndStartedAgain) {
    StartOldTarvel(L"answer");
    test::BoxWatcher boxes;
    RunUpdate();
    EXPECT_EQ(Entries(), std::vector<std::wstring>{L"[E]Tarvel -> 3.3.3.4 -> Success!"});
    EXPECT_FALSE(running.Running());
    EXPECT_EQ(ReadFileBytes(dir / L"Tarvel.exe"), newTarvel);
    ASSERT_TRUE(WaitStarted());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, texts.Msg().RestartTarvel);
    EXPECT_EQ(boxes.Boxes()[0].caption, texts.Msg().UpdaterTitle);
}

class TarvelKeptTest : public TarvelReplaceTest,
                       public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(TarvelKeptTest, ATarvelThatRefusesOrHangsKeepsRunningAndKeepsItsFile) {
    StartOldTarvel(GetParam());
    test::BoxWatcher boxes;
    RunUpdate();
    EXPECT_EQ(Entries(), std::vector<std::wstring>{L"[E]Tarvel -> 3.3.3.4 -> Failure!"});
    EXPECT_TRUE(running.Running());
    EXPECT_EQ(ReadFileBytes(dir / L"Tarvel.exe"), StandIn());
    EXPECT_FALSE(test::PathExists(dir / L"Tarvel.exe.tmp"));
    EXPECT_TRUE(StaysUnstarted());
}

INSTANTIATE_TEST_SUITE_P(Answers, TarvelKeptTest, ::testing::Values(L"refuse", L"hang"));

TEST_F(TarvelReplaceTest, WhenTheReplaceFailsAfterTheCloseTheOldTarvelIsStartedAgain) {
    StartOldTarvel(L"answer");
    // Someone reads the old file and lets nobody replace it.
    UniqueFile reader = test::HoldForReading(dir / L"Tarvel.exe");
    ASSERT_TRUE(reader);
    test::BoxWatcher boxes;
    RunUpdate();
    EXPECT_EQ(Entries(), std::vector<std::wstring>{L"[E]Tarvel -> 3.3.3.4 -> Failure!"});
    EXPECT_EQ(ReadFileBytes(dir / L"Tarvel.exe"), StandIn());
    EXPECT_FALSE(test::PathExists(dir / L"Tarvel.exe.tmp"));
    ASSERT_TRUE(WaitStarted());
    EXPECT_EQ(Started(), "show=0\n");
}

enum class StandInKind { Tarvel3333, Tarvel3334, Updater3334 };

struct VersionPinCase {
    const char* name;
    const char* section;  // the catalogue's program section, whose file is replaced
    const char* offered;  // its Version
    StandInKind download;
};

class ProgramVersionTest : public UpdateFormTest,
                           public ::testing::WithParamInterface<VersionPinCase> {};

// A program whose own version is not the one the catalogue offers is an older (or
// other) build signed by us, and one named otherwise is another program of ours:
// neither is ever put in place, however well signed.
TEST_P(ProgramVersionTest, AProgramIsPutInPlaceOnlyAsItselfWithTheVersionTheCatalogueOffers) {
    const VersionPinCase& c = GetParam();
    const std::string program = c.download == StandInKind::Tarvel3333   ? StandIn() + "changed"
                                : c.download == StandInKind::Tarvel3334 ? NextStandIn()
                                                                        : NextUpdaterStandIn();
    const bool updater = std::string(c.section) == "Updater";
    const std::wstring file = updater ? L"Updater.exe" : L"Tarvel.exe";
    PublishCatalogue("[" + std::string(c.section) + "]\r\nVersion=" + c.offered + "\r\nFileName=" +
                     test::Narrow(file) + "\r\nSHA256=" + PublishFile(file, program) + "\r\n");
    Check();
    ASSERT_EQ(form->CLBUpdateList.Count(), 1);
    test::BoxWatcher boxes;  // a wrongly accepted Updater shows its box
    Update();
    EXPECT_EQ(Entries(),
              std::vector<std::wstring>{std::wstring(updater ? L"[U]Updater" : L"[E]Tarvel") +
                                        L" -> " + test::Widen(c.offered) + L" -> Failure!"});
    ASSERT_EQ(fake_trust::programChecks.size(), 1u) << "the download was never checked";
    EXPECT_FALSE(form->UpdateSelf());
    EXPECT_EQ(ReadFileBytes(dir / file), StandIn());
    EXPECT_FALSE(test::PathExists(dir / (file + L".tmp")));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ProgramVersionTest, ::testing::Values(
    VersionPinCase{"OlderBuildUnderANewerNumber", "Tarvel",  "3.3.3.5",  StandInKind::Tarvel3334},
    VersionPinCase{"InstalledBuildAgain",         "Tarvel",  "3.3.3.4",  StandInKind::Tarvel3333},
    VersionPinCase{"SameFieldsOtherText",         "Tarvel",  "3.3.3.04", StandInKind::Tarvel3334},
    VersionPinCase{"TarvelAsTheUpdater",          "Updater", "3.3.3.4",  StandInKind::Tarvel3334},
    VersionPinCase{"TheUpdaterAsTarvel",          "Tarvel",  "3.3.3.4",  StandInKind::Updater3334}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Someone who may write the installation folder changes the download after its
// hash: its bytes, or the file itself (renamed away, another put in its place).
// Either they cannot, or the entry fails and the old Tarvel stays.
struct ChangeCase {
    const char* name;
    bool swap;
};

class DownloadChangedTest : public TarvelReplaceTest,
                            public ::testing::WithParamInterface<ChangeCase> {};

// Where the hold works (here) the change is refused by the sharing rules; the check
// of the file's identity behind it has its own test (a swapped folder, EngineTest).
TEST_P(DownloadChangedTest, InstallsExactlyTheCheckedBytesOrNothing) {
    bool changed = false, refused = false;
    fake_trust::duringProgramCheck = [&](const std::wstring& file) {
        if (GetParam().swap) {
            if (!MoveFileExW(file.c_str(), (file + L".away").c_str(), 0)) {
                refused = GetLastError() == ERROR_SHARING_VIOLATION;
                return;
            }
            WriteFileBytes(file,
                           NextStandIn() + "swapped");  // the right version: only the swap tells
            changed = true;
            return;
        }
        UniqueFile writer(CreateFileW(file.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
        refused = !writer && GetLastError() == ERROR_SHARING_VIOLATION;
        DWORD written = 0;
        changed =
            writer && WriteFile(writer.get(), "MZchanged", 9, &written, nullptr) && written == 9;
    };
    RunUpdate();
    ASSERT_EQ(fake_trust::programChecks.size(), 1u) << "the download was never checked";
    // The change was tried: it went through, or the hold refused it.
    EXPECT_TRUE(changed || refused);
    if (changed) {
        EXPECT_EQ(Entries(), std::vector<std::wstring>{L"[E]Tarvel -> 3.3.3.4 -> Failure!"});
        EXPECT_EQ(ReadFileBytes(dir / L"Tarvel.exe"), StandIn());
    } else {
        EXPECT_EQ(Entries(), std::vector<std::wstring>{L"[E]Tarvel -> 3.3.3.4 -> Success!"});
        EXPECT_EQ(ReadFileBytes(dir / L"Tarvel.exe"), newTarvel);
        ASSERT_TRUE(WaitStarted());
    }
    EXPECT_FALSE(test::PathExists(dir / L"Tarvel.exe.tmp"));
}

INSTANTIATE_TEST_SUITE_P(Cases, DownloadChangedTest,
                         ::testing::Values(ChangeCase{"BytesWritten", false},
                                           ChangeCase{"FileSwapped", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TarvelReplaceTest, AnUntrustedProgramIsNeverPutInPlace) {
    fake_trust::programsTrusted = false;
    RunUpdate();
    EXPECT_EQ(Entries(), std::vector<std::wstring>{L"[E]Tarvel -> 3.3.3.4 -> Failure!"});
    ASSERT_EQ(fake_trust::programChecks.size(), 1u) << "the download was never checked";
    EXPECT_EQ(ReadFileBytes(dir / L"Tarvel.exe"), StandIn());
    EXPECT_FALSE(test::PathExists(dir / L"Tarvel.exe.tmp"));
    EXPECT_TRUE(StaysUnstarted());
}

}  // namespace
