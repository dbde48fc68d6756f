// The Updater's work without a window: what a catalogue offers and why
// (CatalogueEvaluator), and how an entry is put in place (Installer).
#include <gtest/gtest.h>

#include "base/Errors.h"
#include "foundation/FileSystem.h"
#include "foundation/IniFile.h"
#include "tests/support/TestSupport.h"
#include "tests/updater/FakeTrust.h"
#include "tests/updater/TestLayout.h"
#include "tests/updater/UpdaterFixture.h"
#include "updater/CatalogueEvaluation.h"
#include "updater/CatalogueRules.h"
#include "updater/HttpClient.h"
#include "updater/Installer.h"

namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

std::wstring TestDir() {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    return ExtractFilePath(exe);
}

void SetWriteTime(const std::wstring& file, WORD y, WORD mo, WORD d) {
    SYSTEMTIME st{y, mo, 0, d, 0, 0, 0, 0};
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    UniqueFile handle(CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    SetFileTime(handle.get(), nullptr, nullptr, &ft);
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        layout = test::MakeLayout(dir);
        fake_trust::programsTrusted = true;
        fake_trust::programChecks.clear();
    }
    std::vector<UpdateEntry> Evaluate(const std::string& catalogue) {
        WriteFileBytes(dir / L"Update.ini", catalogue);
        CatalogueEvaluator evaluator(layout);
        evaluator.ReadVersion = [](const std::wstring&) { return std::wstring(L"3.3.3.3"); };
        return evaluator.EvaluateAll(IniFile(dir / L"Update.ini"));
    }
    static std::vector<std::wstring> Texts(const std::vector<UpdateEntry>& entries) {
        std::vector<std::wstring> texts;
        for (const UpdateEntry& entry : entries) texts.push_back(entry.text);
        return texts;
    }

    test::TempDir dir;
    InstallationLayout layout;
};

TEST_F(EngineTest, TheEvaluationSaysWhatIsOfferedWhereItGoesAndWhy) {
    WriteFileBytes(dir / L"Music\\Have.mid", "have");
    const auto entries = Evaluate(
        "[Tarvel]\r\nVersion=3.3.3.4\r\nTitle=Tarvel\r\nFileName=Tarvel.exe\r\nFileSize=10\r\nSHA256=abc\r\n"
        "[Updater]\r\nVersion=3.3.3.3\r\nFileName=Updater.exe\r\n"
        "[Music]\r\nHave.mid=4\r\nA.mid=5\r\n[A.mid]\r\nSHA256=def\r\n"
        "[Help]\r\n1033=7\r\n");
    // An older catalogue's help is passed over: help comes inside a signed release.
    ASSERT_EQ(Texts(entries), (std::vector<std::wstring>{L"[E]Tarvel -> 3.3.3.4", L"[M]A.mid"}));
    EXPECT_EQ(entries[0].reason, OfferReason::NewerVersion);
    EXPECT_FALSE(entries[0].optional);
    EXPECT_EQ(entries[0].name, L"Tarvel.exe");
    EXPECT_EQ(entries[0].target, dir / L"Tarvel.exe");
    EXPECT_EQ(entries[0].sha256, L"abc");
    EXPECT_EQ(entries[0].expectedSize, 10);
    EXPECT_EQ(entries[1].reason, OfferReason::Missing);
    EXPECT_TRUE(entries[1].optional);
    EXPECT_EQ(entries[1].remote, L"Music/A.mid");
    EXPECT_EQ(entries[1].target, dir / L"Music\\A.mid");
    EXPECT_EQ(entries[1].sha256, L"def");
    EXPECT_EQ(entries[1].expectedSize, 5);
}

TEST_F(EngineTest, AVersionThatDoesNotConvertStopsTheEvaluationAfterWhatItFound) {
    WriteFileBytes(dir / L"Update.ini",
                   "[Updater]\r\nVersion=3.3.3.4\r\nFileName=Updater.exe\r\n"
                   "[Tarvel]\r\nVersion=3.3.x.4\r\n[Music]\r\nA.mid=1\r\n");
    CatalogueEvaluator evaluator(layout);
    evaluator.ReadVersion = [](const std::wstring&) { return std::wstring(L"3.3.3.3"); };
    std::vector<std::wstring> seen;
    evaluator.OnEntry = [&](const UpdateEntry& entry) { seen.push_back(entry.text); };
    EXPECT_THROW(evaluator.Evaluate(IniFile(dir / L"Update.ini")), TarvelError);
    EXPECT_EQ(seen, std::vector<std::wstring>{L"[U]Updater -> 3.3.3.4"});
}

TEST_F(EngineTest, AnInstalledFileWithANewerCatalogueDateIsOffered) {
    WriteFileBytes(dir / L"Language\\Deutsch.ini", "old");
    SetWriteTime(dir / L"Language\\Deutsch.ini", 2020, 1, 1);
    const auto entries = Evaluate(
        "[Language]\r\nDeutsch.ini=3\r\n[Deutsch.ini]\r\nModified=2026-01-01T00:00:00Z\r\n"
        "SHA256=" +
        fake_trust::Digest("new") + "\r\n");
    ASSERT_EQ(Texts(entries), std::vector<std::wstring>{L"[L]Deutsch.ini"});
    EXPECT_EQ(entries[0].reason, OfferReason::NewerDate);
    EXPECT_FALSE(entries[0].optional);
}

TEST_F(EngineTest, AnInstalledFileWithTheCataloguesHashIsNeverOfferedWhateverItsDate) {
    // As a setup program leaves them: the build's dates, older than the publishing time.
    for (const wchar_t* file : {L"Language\\Deutsch.ini", L"Tarvel.scr"}) {
        WriteFileBytes(dir / file, "same");
        SetWriteTime(dir / file, 2020, 1, 1);
    }
    const std::string same = fake_trust::Digest("same");
    const auto entries = Evaluate(
        "[Language]\r\nDeutsch.ini=4\r\n[Screen saver]\r\n[Installation]\r\nTarvel.scr=4\r\n"
        "[Deutsch.ini]\r\nModified=2026-01-01T00:00:00Z\r\nSHA256=" +
        same + "\r\n[Tarvel.scr]\r\nModified=2026-01-01T00:00:00Z\r\nVersion=3.3.3.4\r\nSHA256=" +
        same + "\r\n");
    EXPECT_TRUE(entries.empty()) << test::Narrow(entries.empty() ? L"" : entries[0].text);
}

TEST_F(EngineTest, TarvelsOwnScreenSaverBelongsToTheInstallationFolder) {
    WriteFileBytes(dir / L"Tarvel.scr", "old saver");
    SetWriteTime(dir / L"Tarvel.scr", 2020, 1, 1);
    // The same name in the system's folder is another file, and up to date.
    WriteFileBytes(dir / L"System\\Tarvel.scr", "new saver");
    const auto entries = Evaluate(
        "[Screen saver]\r\n[Installation]\r\nTarvel.scr=9\r\nTarvel.exe=1\r\nOther.ini=1\r\n"
        "[Tarvel.scr]\r\nModified=2026-01-01T00:00:00Z\r\nVersion=3.3.3.4\r\nSHA256=" +
        fake_trust::Digest("new saver") + "\r\n");
    ASSERT_EQ(Texts(entries), std::vector<std::wstring>{L"[S]Tarvel.scr"});
    EXPECT_EQ(entries[0].version, L"3.3.3.4");
    EXPECT_EQ(entries[0].reason, OfferReason::NewerDate);
    EXPECT_EQ(entries[0].remote, L"Tarvel.scr");
    EXPECT_EQ(entries[0].target, dir / L"Tarvel.scr");
    EXPECT_EQ(entries[0].expectedSize, 9);
    EXPECT_TRUE(entries[0].optional);
}

// A screen saver is a program: its section gives the version its file must carry,
// never older than the installed one (3.3.3.3 here).
struct SaverVersionCase {
    const char* name;
    const char* version;  // the catalogue's, "" for none
    bool installed;       // an older Tarvel.scr is installed
    bool offered;
};

class SaverVersionTest : public EngineTest,
                         public ::testing::WithParamInterface<SaverVersionCase> {};

TEST_P(SaverVersionTest, AScreenSaverIsOfferedOnlyWithAVersionNotOlderThanTheInstalledOne) {
    const SaverVersionCase& c = GetParam();
    if (c.installed) {
        WriteFileBytes(dir / L"Tarvel.scr", "old saver");
        SetWriteTime(dir / L"Tarvel.scr", 2020, 1, 1);
    }
    const std::string version = *c.version ? std::string("Version=") + c.version + "\r\n" : "";
    const auto entries = Evaluate(
        "[Installation]\r\nTarvel.scr=9\r\n[Tarvel.scr]\r\n" + version +
        "Modified=2026-01-01T00:00:00Z\r\nSHA256=" + fake_trust::Digest("new saver") + "\r\n");
    EXPECT_EQ(Texts(entries), c.offered ? std::vector<std::wstring>{L"[S]Tarvel.scr"}
                                        : std::vector<std::wstring>{});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, SaverVersionTest, ::testing::Values(
    SaverVersionCase{"Newer",                 "3.3.3.4", true,  true},
    SaverVersionCase{"TheInstalledVersion",   "3.3.3.3", true,  true},
    SaverVersionCase{"Older",                 "3.3.3.2", true,  false},
    SaverVersionCase{"OlderInALaterField",    "3.3.2.9", true,  false},
    SaverVersionCase{"None",                  "",        true,  false},
    SaverVersionCase{"NoneWhileMissing",      "",        false, false},
    SaverVersionCase{"NotAVersion",           "3.3.x.4", true,  false},
    SaverVersionCase{"AnyVersionWhileMissing","1.0.0.0", false, true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

class InstallerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        server().Reset();
        http.SetTimeoutMs(3000);
        installer.UpdateUrl = server().Origin() + L"/Tarvel3/Update/";
    }
    test::LoopbackServer& server() { return test::LoopbackServer::Instance(); }
    UpdateEntry Music(const std::wstring& name, const std::string& sha) {
        WriteFileBytes(dir / L"Update.ini", "[Music]\r\n" + test::Narrow(name) + "=1\r\n[" +
                                                test::Narrow(name) + "]\r\nSHA256=" + sha + "\r\n");
        return CatalogueEvaluator(layout).EntryFor(IniFile(dir / L"Update.ini"), UpdateTag::Music,
                                                   name);
    }

    HttpClient http;
    MessageTable messages;
    Installer installer{http, messages};
};

TEST_F(InstallerTest, AVerifiedFileIsPutInPlaceWithoutAWindow) {
    server().Put(L"Tarvel3/Update/Music/A.mid", "new music");
    WriteFileBytes(dir / L"Music\\A.mid", "old");
    std::vector<std::wstring> downloading;
    installer.OnDownloading = [&](const std::wstring& name) { downloading.push_back(name); };
    EXPECT_EQ(installer.Install(Music(L"A.mid", fake_trust::Digest("new music"))),
              InstallOutcome::Replaced);
    EXPECT_EQ(ReadFileBytes(dir / L"Music\\A.mid"), "new music");
    EXPECT_FALSE(test::PathExists(dir / L"Music\\A.mid.tmp"));
    EXPECT_EQ(downloading, std::vector<std::wstring>{L"A.mid"});
}

// An entry made elsewhere than by the evaluation keeps to the same pins.
TEST_F(InstallerTest, AnEntryOutsideItsCategorysKindsFailsWithoutATransfer) {
    server().Put(L"Tarvel3/Update/Music/version.dll", "code");
    UpdateEntry entry = Music(L"version.dll", fake_trust::Digest("code"));
    EXPECT_EQ(installer.Install(entry), InstallOutcome::Failed);
    EXPECT_FALSE(test::PathExists(dir / L"Music\\version.dll"));
    EXPECT_EQ(server().RequestLog().find("/Tarvel3/Update/"), std::string::npos);
    // A music file from the same folder is fetched.
    server().Put(L"Tarvel3/Update/Music/A.mid", "music");
    EXPECT_EQ(installer.Install(Music(L"A.mid", fake_trust::Digest("music"))),
              InstallOutcome::Replaced);
    EXPECT_NE(server().RequestLog().find("/Tarvel3/Update/Music/A.mid"), std::string::npos);
}

TEST_F(InstallerTest, AFileThatDiffersFromItsHashLeavesTheOldOneAndNoDownload) {
    server().Put(L"Tarvel3/Update/Music/A.mid", "tampered");
    WriteFileBytes(dir / L"Music\\A.mid", "old");
    EXPECT_EQ(installer.Install(Music(L"A.mid", fake_trust::Digest("published"))),
              InstallOutcome::Failed);
    EXPECT_EQ(ReadFileBytes(dir / L"Music\\A.mid"), "old");
    EXPECT_FALSE(test::PathExists(dir / L"Music\\A.mid.tmp"));
}

// The held download cannot be written, renamed or deleted, but its folder can be
// moved away and another put in its place, with a file of the checked bytes under
// the same name: only the file's identity tells them apart.
TEST_F(InstallerTest, ADownloadWhoseFolderWasSwappedAfterItsHashIsNotPutInPlace) {
    server().Put(L"Tarvel3/Update/Music/A.mid", "new music");
    WriteFileBytes(dir / L"Music\\A.mid", "old");
    const UpdateEntry entry = Music(L"A.mid", fake_trust::Digest("new music"));
    bool swapped = false, held = false;
    fake_trust::duringFileHash = [&](const std::wstring& file) {
        if (file != dir / L"Music\\A.mid.tmp") return;
        // First the lock: the held file itself cannot be moved.
        held = !MoveFileExW(file.c_str(), (file + L".away").c_str(), 0) &&
               GetLastError() == ERROR_SHARING_VIOLATION;
        swapped = MoveFileExW((dir / L"Music").c_str(), (dir / L"Music.away").c_str(), 0);
        if (!swapped) return;
        test::CreateFolders(dir / L"Music\\");
        WriteFileBytes(dir / L"Music\\A.mid", "old");
        WriteFileBytes(file, "new music");
    };
    const int outcome = installer.Install(entry);
    fake_trust::duringFileHash = nullptr;
    EXPECT_TRUE(held) << "the held download could be moved";
    ASSERT_TRUE(swapped) << "the folder could not be moved: the identity check is not reached here";
    EXPECT_EQ(outcome, InstallOutcome::Failed);
    EXPECT_EQ(ReadFileBytes(dir / L"Music\\A.mid"), "old");
    // Without the swap the same download goes in (the bytes were right all along).
    test::RemoveTree(dir / L"Music.away");
    test::RemoveTree(dir / L"Music");
    test::CreateFolders(dir / L"Music\\");
    EXPECT_EQ(installer.Install(entry), InstallOutcome::Replaced);
    EXPECT_EQ(ReadFileBytes(dir / L"Music\\A.mid"), "new music");
}

TEST_F(InstallerTest, AStopBeforeTheTransferFetchesNothing) {
    server().Put(L"Tarvel3/Update/Music/A.mid", "new music");
    installer.ShouldStop = [] { return true; };
    EXPECT_EQ(installer.Install(Music(L"A.mid", fake_trust::Digest("new music"))),
              InstallOutcome::Failed);
    EXPECT_FALSE(test::PathExists(dir / L"Music\\A.mid"));
    EXPECT_FALSE(test::PathExists(dir / L"Music\\A.mid.tmp"));
    EXPECT_EQ(server().RequestLog().find("/Tarvel3/Update/"), std::string::npos);
    // Without the stop the same entry is fetched.
    installer.ShouldStop = [] { return false; };
    EXPECT_EQ(installer.Install(Music(L"A.mid", fake_trust::Digest("new music"))),
              InstallOutcome::Replaced);
    EXPECT_NE(server().RequestLog().find("/Tarvel3/Update/Music/A.mid"), std::string::npos);
}

// A screen saver signed by us is put in place only under the name its own version
// resource gives, with the catalogue's version: another program of ours (here a
// saver named TarvelTestNew.scr) does not pass as Tarvel.scr.
struct SaverIdentityCase {
    const char* name;
    const char* section;  // [Installation] or [Screen saver]
    const char* key;
    const char* version;
    bool installed;
};

class SaverIdentityTest : public InstallerTest,
                          public ::testing::WithParamInterface<SaverIdentityCase> {};

TEST_P(SaverIdentityTest, AScreenSaverIsPutInPlaceOnlyAsItself) {
    const SaverIdentityCase& c = GetParam();
    const std::string saver = ReadFileBytes(TestDir() + L"FakeSaverNew.exe");
    const bool own = std::string(c.section) == "Installation";
    const std::wstring key = test::Widen(c.key);
    server().Put(std::wstring(L"Tarvel3/Update/") + (own ? L"" : L"Screen Saver/") + key, saver);
    WriteFileBytes(dir / L"Update.ini", std::string("[") + c.section + "]\r\n" + c.key + "=1\r\n[" +
                                            c.key + "]\r\nVersion=" + c.version +
                                            "\r\nSHA256=" + fake_trust::Digest(saver) + "\r\n");
    const UpdateEntry entry = CatalogueEvaluator(layout).EntryFor(IniFile(dir / L"Update.ini"),
                                                                  UpdateTag::ScreenSaver, key);
    ASSERT_EQ(entry.target, (own ? dir / L"" : dir / L"System\\") + key);
    EXPECT_EQ(installer.Install(entry),
              c.installed ? InstallOutcome::Replaced : InstallOutcome::Failed);
    EXPECT_EQ(test::PathExists(entry.target), c.installed);
    EXPECT_FALSE(test::PathExists(entry.target + L".tmp"));
    EXPECT_EQ(fake_trust::programChecks.size(), 1u) << "the signature was not checked";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, SaverIdentityTest, ::testing::Values(
    SaverIdentityCase{"AsItself",          "Screen saver", "TarvelTestNew.scr", "3.3.3.4", true},
    SaverIdentityCase{"AsItselfInOtherCase","Screen saver", "tarveltestnew.SCR", "3.3.3.4", true},
    SaverIdentityCase{"AsTarvelScr",       "Installation", "Tarvel.scr",        "3.3.3.4", false},
    SaverIdentityCase{"AsAnotherSaver",    "Screen saver", "Other.scr",         "3.3.3.4", false},
    SaverIdentityCase{"UnderAnotherVersion","Screen saver", "TarvelTestNew.scr", "3.3.3.5", false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(InstallerTest, TheUpdatersOwnFileIsHandedOverStillHeldAndItsBoxFollows) {
    const std::string next = ReadFileBytes(TestDir() + L"FakeUpdaterNext.exe");
    server().Put(L"Tarvel3/Update/Updater.exe", next);
    WriteFileBytes(dir / L"Updater.exe", "old updater");
    WriteFileBytes(dir / L"Update.ini",
                   "[Updater]\r\nVersion=3.3.3.4\r\nFileName=Updater.exe\r\nSHA256=" +
                       fake_trust::Digest(next) + "\r\n");
    const UpdateEntry entry =
        CatalogueEvaluator(layout).EntryFor(IniFile(dir / L"Update.ini"), UpdateTag::Updater, L"");
    std::vector<std::wstring> boxes;
    installer.OnInfo = [&](const std::wstring& text) { boxes.push_back(text); };
    // Without anyone to put it in place, the Updater's own file fails.
    EXPECT_EQ(installer.Install(entry), InstallOutcome::Failed);
    EXPECT_FALSE(test::PathExists(dir / L"Updater.exe.tmp"));
    EXPECT_TRUE(boxes.empty());
    // Handed over still held: nobody could have opened it for writing meanwhile.
    bool writable = true;
    installer.PlaceUpdater = [&](const std::wstring& target, UniqueFile held) {
        writable = static_cast<bool>(
            UniqueFile(CreateFileW((target + L".tmp").c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, 0, nullptr)));
        return held && target == dir / L"Updater.exe";
    };
    EXPECT_EQ(installer.Install(entry), InstallOutcome::UpdaterWaiting);
    EXPECT_FALSE(writable);
    EXPECT_EQ(ReadFileBytes(dir / L"Updater.exe"), "old updater");
    EXPECT_EQ(ReadFileBytes(dir / L"Updater.exe.tmp"), next);
    EXPECT_EQ(boxes.size(), 1u);
    // One that cannot put it in place: the entry fails, and the download goes.
    installer.PlaceUpdater = [](const std::wstring&, UniqueFile) { return false; };
    EXPECT_EQ(installer.Install(entry), InstallOutcome::Failed);
    EXPECT_FALSE(test::PathExists(dir / L"Updater.exe.tmp"));
    EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
