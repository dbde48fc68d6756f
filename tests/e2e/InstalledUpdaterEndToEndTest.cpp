// The Updater as a new user meets it: the release installed by its setup program
// (the 64-bit twin) on a machine where Tarvel was never installed, the same release
// published with the publisher's tool now, and the installed programs against it.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <string>
#include <vector>

#include "foundation/Identity.h"
#include "foundation/LogonEntry.h"
#include "foundation/Paths.h"
#include "tests/e2e/UpdateSite.h"
#include "tests/support/TestSupport.h"

namespace {

using test::Child;
using test::Entries;
using test::Joined;
using test::Narrow;
using test::UpdaterWindow;

const test::UpdateSite site("update-installed-e2e", UPDATE_PORT);

const auto* const webServer = ::testing::AddGlobalTestEnvironment(new test::ServedSite(site));

std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = L"";
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

class InstalledUpdater : public ::testing::Test {
protected:
    void SetUp() override {
        setup = test::UnixToWindowsPath(test::EnvVar(L"TARVEL_SETUP"));
        ASSERT_TRUE(test::PathExists(setup)) << Narrow(setup);
        installDir = ShellFolder(CSIDL_LOCAL_APPDATA) + L"\\Programs\\Tarvel\\";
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

}  // namespace
