// The Updater as a new user meets it: the release installed by its setup program
// (the 64-bit twin) on a machine where Tarvel was never installed, the same release
// published with the publisher's tool now, and the installed programs against it.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/FileSystem.h"
#include "foundation/Identity.h"
#include "foundation/LogonEntry.h"
#include "foundation/Paths.h"
#include "foundation/VersionResource.h"
#include "tests/e2e/UpdateSite.h"
#include "tests/support/TestSupport.h"

namespace {

using test::Child;
using test::Entries;
using test::Joined;
using test::Narrow;
using test::UpdaterWindow;
using test::Widen;

const test::UpdateSite site("update-installed-e2e", UPDATE_PORT);

const auto* const webServer = ::testing::AddGlobalTestEnvironment(new test::ServedSite(site));

class InstalledUpdater : public ::testing::Test {
protected:
    void SetUp() override {
        setup = test::UnixToWindowsPath(test::EnvVar(L"TARVEL_SETUP"));
        ASSERT_TRUE(test::PathExists(setup)) << Narrow(setup);
        installDir = test::ShellFolder(CSIDL_LOCAL_APPDATA) + L"\\Programs\\Tarvel\\";
    }
    void TearDown() override {
        for (DWORD pid : test::ProcessesNamed(L"Updater.exe")) test::KillProcess(pid);
        for (HWND w : test::FindTopWindows(identity::ApplicationClass, identity::TarvelTitle))
            test::KillProcess(test::ProcessOf(w));
        RegDeleteKeyValueW(HKEY_CURRENT_USER, RunKeyPath, L"Tarvel.exe");
    }
    void Install() const {
        const test::Process run = test::StartProcess(setup, L"/S");
        ASSERT_TRUE(run.handle);
        ASSERT_TRUE(run.WaitForExit(120000)) << "the setup program does not end";
        EXPECT_EQ(run.ExitCode(), 0u);
        ASSERT_TRUE(test::PathExists(installDir + L"Updater.exe"));
        ASSERT_TRUE(test::PathExists(installDir + L"Tarvel.scr"));
    }

    std::wstring setup, installDir;
};

// The first thing every new user sees: Tarvel's own silent check, 5 s after its
// first start, of a catalogue that holds exactly what the setup program installed.
TEST_F(InstalledUpdater,
       AFreshInstallationsAutomaticCheckOfTheSameReleaseOffersNothingAndEndsUnseen) {
    ASSERT_NO_FATAL_FAILURE(Install());
    ASSERT_NO_FATAL_FAILURE(site.Publish("release"));
    const int catalogueBefore = site.CatalogueRequests();
    // No settings file: AutoUpdate on, LastUpdate empty, as after every setup.
    ASSERT_FALSE(test::PathExists(test::UserSettingsFile(installDir)));
    test::Process tarvel = test::StartProcess(installDir + L"Tarvel.exe");
    ASSERT_TRUE(tarvel.handle);
    ASSERT_NE(test::WaitForTarvelWindow(tarvel.id), nullptr);
    DWORD updater = 0;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            const auto found = test::ProcessesNamed(L"Updater.exe");
            if (!found.empty()) updater = found[0];
            return updater != 0;
        },
        30000))
        << "Tarvel started no silent check";
    bool seen = false;
    const bool ended = test::WaitUntil(
        [&] {
            seen = seen || UpdaterWindow(updater) != nullptr;
            return test::ProcessesNamed(L"Updater.exe").empty();
        },
        60000);
    if (seen) {
        if (HWND form = UpdaterWindow(updater))
            ADD_FAILURE() << "offered: " << Joined(Entries(form));
    }
    ASSERT_TRUE(ended) << "the silent check does not end";
    EXPECT_FALSE(seen) << "the silent check showed its window";
    EXPECT_EQ(site.CatalogueRequests(), catalogueBefore + 1)
        << "the catalogue was not checked once";
    EXPECT_EQ(site.FileRequests(), 0) << "a file was fetched";
    // The run was recorded: the next check is 15 days away.
    std::wstring text(64, L'\0');
    text.resize(GetPrivateProfileStringW(L"Update", L"LastUpdate", L"", text.data(), 64,
                                         test::UserSettingsFile(installDir).c_str()));
    EXPECT_FALSE(text.empty()) << "LastUpdate not written";
}

// A changed Tarvel.scr is the installation's: it lands beside Tarvel.exe, never in
// the system's folder (which the tests, as root under Wine, could write).
TEST_F(InstalledUpdater, AChangedTarvelScrIsInstalledBesideTarvelExe) {
    ASSERT_NO_FATAL_FAILURE(Install());
    ASSERT_NO_FATAL_FAILURE(site.Publish("saver"));
    const std::wstring systemSaver = GetScreenSaverDir() + L"Tarvel.scr";
    const bool systemHadOne = test::PathExists(systemSaver);
    const std::string systemBefore = systemHadOne ? test::ReadFileBytes(systemSaver) : "";
    const std::string published = test::ReadFileBytes(site.PublishedFile(L"Tarvel.scr"));
    ASSERT_FALSE(published.empty());
    ASSERT_NE(test::ReadFileBytes(installDir + L"Tarvel.scr"), published);
    test::WriteFileBytes(test::UserSettingsFile(installDir), "[Settings]\r\nAutoUpdate=0\r\n");

    test::Process updater = test::StartProcess(installDir + L"Updater.exe");
    ASSERT_TRUE(updater.handle);
    HWND form = nullptr;
    ASSERT_TRUE(
        test::WaitUntil([&] { return (form = UpdaterWindow(updater.id)) != nullptr; }, 20000));
    PostMessageW(Child(form, L"Button", L"Ch&eck"), BM_CLICK, 0, 0);
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            return Entries(form).size() == 1 && IsWindowEnabled(Child(form, L"Button", L"&Update"));
        },
        30000))
        << Joined(Entries(form));
    EXPECT_EQ(Entries(form), std::vector<std::wstring>{L"[S]Tarvel.scr"});
    PostMessageW(Child(form, L"Button", L"&Update"), BM_CLICK, 0, 0);
    ASSERT_TRUE(test::WaitUntil(
        [&] { return Entries(form) == std::vector<std::wstring>{L"[S]Tarvel.scr -> Success!"}; },
        60000))
        << Joined(Entries(form));
    test::Screenshot("updater-installation-saver");
    EXPECT_EQ(test::ReadFileBytes(installDir + L"Tarvel.scr"), published);
    EXPECT_FALSE(test::PathExists(installDir + L"Tarvel.scr.tmp"));
    EXPECT_EQ(test::PathExists(systemSaver), systemHadOne);
    if (systemHadOne) {
        EXPECT_EQ(test::ReadFileBytes(systemSaver), systemBefore);
    }
    PostMessageW(Child(form, L"Button", L"&Close"), BM_CLICK, 0, 0);
    EXPECT_TRUE(updater.WaitForExit(15000));
}

// Whoever holds only the catalogue key may publish any file we ever signed under a
// program's name: the uninstaller as Tarvel.scr would uninstall at the next
// screen-saver alert (Tarvel starts savers with /S, NSIS's "silent"), the setup
// program would install its own release. The publisher's tool names each file's
// version from its own resource; the installed Updater refuses every one, since
// none names itself as the file it would replace, and installs nothing.
struct Impostor {
    const char* name;
    std::string (*program)(const std::wstring& installDir);  // a Unix path
    const char* as;
    bool offered;  // else not even offered: its version is not newer than the installed one
};

std::string SiteCopy(const std::wstring& file) {
    // The Unix side reads it from the site's folder.
    const std::wstring copy = site.DirWin() + ExtractFileName(file);
    EXPECT_TRUE(CopyFileW(file.c_str(), copy.c_str(), FALSE)) << Narrow(file);
    return site.Dir() + "/" + Narrow(ExtractFileName(file));
}
std::string Uninstaller(const std::wstring& installDir) {
    return SiteCopy(installDir + L"Uninstall.exe");
}
std::string SetupProgram(const std::wstring&) { return Narrow(test::EnvVar(L"TARVEL_SETUP")); }
std::string NextUpdater(const std::wstring&) {
    return Narrow(test::EnvVar(L"TARVEL_NEXT")) + "/Updater.exe";
}

TEST_F(InstalledUpdater, ProgramsWeSignedUnderAnotherProgramsNameAreNeverInstalled) {
    ASSERT_NO_FATAL_FAILURE(Install());
    test::WriteFileBytes(test::UserSettingsFile(installDir), "[Settings]\r\nAutoUpdate=0\r\n");
    // clang-format off
    const Impostor impostors[] = {
        {"the uninstaller",    Uninstaller,  "Tarvel.scr", true},
        {"the setup program",  SetupProgram, "Tarvel.scr", true},
        {"the next Updater",   NextUpdater,  "Tarvel.scr", true},
        {"the next Updater",   NextUpdater,  "Tarvel.exe", true},
        {"the uninstaller",    Uninstaller,  "Tarvel.exe", false},
        {"the setup program",  SetupProgram, "Tarvel.exe", false},
    };
    // clang-format on
    // NSIS gives the uninstaller the setup program's version resource: its names.
    const auto uninstaller = ReadVersionStrings(installDir + L"Uninstall.exe");
    EXPECT_EQ(uninstaller[6], L"Tarvel-setup.exe") << "OriginalFilename";
    EXPECT_EQ(uninstaller[3], L"Tarvel setup") << "InternalName";
    const std::map<std::wstring, std::string> before = test::FilesBelow(installDir);
    test::Process updater = test::StartProcess(installDir + L"Updater.exe");
    ASSERT_TRUE(updater.handle);
    HWND form = nullptr;
    ASSERT_TRUE(
        test::WaitUntil([&] { return (form = UpdaterWindow(updater.id)) != nullptr; }, 20000));
    HWND status = Child(form, L"msctls_statusbar32");
    ASSERT_NE(status, nullptr);
    for (const Impostor& impostor : impostors) {
        SCOPED_TRACE(std::string(impostor.name) + " as " + impostor.as);
        ASSERT_NO_FATAL_FAILURE(site.PublishAs(impostor.program(installDir), impostor.as));
        const std::string published = test::ReadFileBytes(site.PublishedFile(Widen(impostor.as)));
        ASSERT_FALSE(published.empty());
        ASSERT_NE(published, test::ReadFileBytes(installDir + Widen(impostor.as)));
        const int catalogues = site.CatalogueRequests();
        const int fetched = site.RequestsFor("/Tarvel3/Update/" + std::string(impostor.as));
        PostMessageW(Child(form, L"Button", L"Ch&eck"), BM_CLICK, 0, 0);
        ASSERT_TRUE(test::WaitUntil(
            [&] {
                return site.CatalogueRequests() > catalogues &&
                       IsWindowEnabled(Child(form, L"Button", L"Ch&eck")) &&
                       (IsWindowEnabled(Child(form, L"Button", L"&Update")) ||
                        test::WindowTextOf(status) == L"You are using the latest version.");
            },
            30000))
            << Narrow(test::WindowTextOf(status)) << " " << Joined(Entries(form));
        const std::vector<std::wstring> entries = Entries(form);
        const bool saver = std::string(impostor.as) == "Tarvel.scr";
        if (!impostor.offered) {
            EXPECT_TRUE(entries.empty()) << Joined(entries);
            continue;
        }
        // Offered, since a catalogue cannot tell: only the downloaded file's own
        // resource can, so it is fetched and refused.
        ASSERT_EQ(entries.size(), 1u) << Joined(entries);
        EXPECT_EQ(entries[0].substr(0, 3), saver ? L"[S]" : L"[E]") << Joined(entries);
        PostMessageW(Child(form, L"Button", L"&Update"), BM_CLICK, 0, 0);
        ASSERT_TRUE(test::WaitUntil(
            [&] {
                const auto now = Entries(form);
                return now.size() == 1 && now[0] != entries[0];
            },
            60000))
            << Joined(Entries(form));
        EXPECT_EQ(Entries(form), std::vector<std::wstring>{entries[0] + L" -> Failure!"});
        EXPECT_GT(site.RequestsFor("/Tarvel3/Update/" + std::string(impostor.as)), fetched)
            << "refused before it was fetched: the file's identity was never read";
        test::Screenshot(std::string("updater-impostor-") + (saver ? "saver" : "tarvel"));
    }
    PostMessageW(Child(form, L"Button", L"&Close"), BM_CLICK, 0, 0);
    EXPECT_TRUE(updater.WaitForExit(15000));
    // What every run changes is its record in the settings file; nothing else.
    const auto withoutSettings = [](std::map<std::wstring, std::string> files) {
        for (auto it = files.begin(); it != files.end();)
            it = it->first.rfind(L"Tarvel - ", 0) == 0 || it->first == L"Tarvel.ini"
                     ? files.erase(it)
                     : std::next(it);
        return files;
    };
    const auto after = withoutSettings(test::FilesBelow(installDir));
    const auto expected = withoutSettings(before);
    EXPECT_EQ(after, expected) << "the installation changed";
    EXPECT_TRUE(test::ProcessesNamed(L"Tarvel.exe").empty());
}

}  // namespace
