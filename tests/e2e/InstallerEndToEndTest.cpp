// The 64-bit twin of the setup program on a machine where Tarvel was never
// installed (a fresh Wine prefix): a silent install, Tarvel started from the
// installed folder, an upgrade over a running Tarvel, and the uninstaller.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <map>
#include <string>

#include "foundation/LogonEntry.h"
#include "foundation/RestRecord.h"
#include "tests/support/Registry.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarvel";

class InstallerOnFreshMachine : public ::testing::Test {
protected:
    void SetUp() override {
        setup = test::UnixToWindowsPath(test::EnvVar(L"TARVEL_SETUP"));
        ASSERT_TRUE(test::PathExists(setup)) << test::Narrow(setup);
        installDir = test::ShellFolder(CSIDL_LOCAL_APPDATA) + L"\\Programs\\Tarvel\\";
        shortcut = test::ShellFolder(CSIDL_PROGRAMS) + L"\\Tarvel.lnk";
    }
    void TearDown() override { tarvel.Kill(); }

    // Runs the setup program silently and waits for it.
    void Install() const {
        const test::Process run = test::StartProcess(setup, L"/S");
        ASSERT_TRUE(run.handle);
        ASSERT_TRUE(run.WaitForExit(120000)) << "the setup program does not end";
        EXPECT_EQ(run.ExitCode(), 0u);
    }
    // The uninstaller copies itself away and returns at once: its work is done
    // once the uninstall entry, which it removes last, is gone.
    void Uninstall() const {
        const test::Process run = test::StartProcess(installDir + L"Uninstall.exe", L"/S");
        ASSERT_TRUE(run.handle);
        ASSERT_TRUE(run.WaitForExit(60000));
        ASSERT_TRUE(test::WaitUntil(
            [&] {
                return !test::HasRegistryKey(HKEY_CURRENT_USER, kUninstallKey) &&
                       !test::PathExists(installDir + L"Uninstall.exe");
            },
            60000))
            << "the uninstaller does not finish";
    }
    // Starts the installed Tarvel with the given settings (no update check: no
    // server answers here).
    void StartTarvel(const std::string& settings = "") {
        test::WriteFileBytes(test::UserSettingsFile(installDir),
                             "[Settings]\r\nAutoUpdate=0\r\n" + settings);
        tarvel = test::StartProcess(installDir + L"Tarvel.exe");
        ASSERT_TRUE(tarvel.handle);
        ASSERT_NE(test::WaitForTarvelWindow(tarvel.id), nullptr);
        ASSERT_TRUE(test::WaitUntil([&] { return test::TrayPicture() != emptyTray; }, 15000))
            << "no tray icon";
    }
    void ExpectTheShippedFiles() const {
        std::map<std::wstring, std::string> shipped = test::FilesBelow(test::DistDir());
        std::erase_if(shipped, [](const auto& file) { return test::MadeByARun(file.first); });
        ASSERT_FALSE(shipped.empty());
        const std::map<std::wstring, std::string> installed = test::FilesBelow(installDir);
        for (const auto& [name, bytes] : shipped) {
            const auto found = installed.find(name);
            if (found == installed.end())
                ADD_FAILURE() << test::Narrow(name) << " is not installed";
            else if (found->second != bytes)
                ADD_FAILURE() << test::Narrow(name) << " is not installed as it shipped";
        }
        EXPECT_TRUE(installed.count(L"Uninstall.exe"));
    }

    std::wstring setup, installDir, shortcut;
    test::Process tarvel;
    std::string emptyTray = test::EmptyTrayPicture();
};

TEST_F(InstallerOnFreshMachine, InstallsRunsAndUninstallsWithoutATrace) {
    ASSERT_FALSE(test::PathExists(installDir)) << "not a fresh machine";
    ASSERT_FALSE(test::HasRegistryValue(HKEY_CURRENT_USER, RunKeyPath, L"Tarvel.exe"));

    ASSERT_NO_FATAL_FAILURE(Install());
    ExpectTheShippedFiles();
    EXPECT_TRUE(test::PathExists(shortcut)) << "no Start-menu entry";
    EXPECT_EQ(test::RegistryText(HKEY_CURRENT_USER, kUninstallKey, L"DisplayVersion"),
              L"" TARVEL_VERSION);
    EXPECT_EQ(test::RegistryText(HKEY_CURRENT_USER, kUninstallKey, L"UninstallString"),
              L"\"" + installDir + L"Uninstall.exe\"");

    // The installed Tarvel runs with its icon in the tray.
    ASSERT_NO_FATAL_FAILURE(StartTarvel());
    test::Screenshot("installer-tarvel-running");
    // Files the Updater makes while it works (and the one it replaced itself from).
    for (const wchar_t* name :
         {L"Update.ini", L"Update.ini.sig", L"Update.bat", L"Tarvel.exe.tmp", L"Updater.exe.old"})
        test::WriteFileBytes(installDir + name, "x");
    // The record of rests, and what its pruning leaves when cut off before its rename.
    const std::wstring record = RecordFileNameFor(test::UserSettingsFile(installDir));
    test::WriteFileBytes(record, "time,event,seconds,detail\r\n");
    test::WriteFileBytes(record + L".tmp", "time,event,seconds,detail\r\n");

    // The uninstaller closes the running Tarvel first (which writes its settings and
    // its Run value as it ends), then takes everything away.
    ASSERT_NO_FATAL_FAILURE(Uninstall());
    ASSERT_TRUE(tarvel.WaitForExit(15000)) << "Tarvel still runs";
    EXPECT_EQ(tarvel.ExitCode(), 0u) << "Tarvel did not end by itself";
    EXPECT_FALSE(test::PathExists(installDir)) << "the installation folder is left";
    EXPECT_FALSE(test::PathExists(shortcut)) << "the Start-menu entry is left";
    EXPECT_FALSE(test::HasRegistryValue(HKEY_CURRENT_USER, RunKeyPath, L"Tarvel.exe"))
        << "the Run value is left";
    EXPECT_TRUE(test::WaitUntil([&] { return test::TrayPicture() == emptyTray; }, 15000))
        << "the tray icon stays";
}

// The programs run from their folder, so no other user may change it: an existing
// folder others may change is refused, and one the setup program makes gets a
// DACL of its own from its first moment. Wine 8 keeps of a DACL only what Unix
// modes say (whether Everyone may write, and whether Everyone is named at all,
// measured), so that is what is set and read back here.
TEST_F(InstallerOnFreshMachine, RefusesAFolderOthersMayChangeAndProtectsOneItMakes) {
    const std::wstring user = test::CurrentUserSid();
    ASSERT_FALSE(user.empty());
    // A folder like C:\ itself, where every user may make and change folders.
    const std::wstring shared = L"C:\\Shared";
    ASSERT_TRUE(CreateDirectoryW(shared.c_str(), nullptr));
    ASSERT_TRUE(test::SetFolderDacl(
        shared, L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;" + user + L")(A;OICI;FA;;;WD)"));
    const std::wstring sharedRead = test::FolderSecurity(shared);
    EXPECT_NE(sharedRead.find(L"(A;OICI;0x1301ff;;;WD)"), std::wstring::npos)
        << "Everyone may change it: " << test::Narrow(sharedRead);
    // What a folder made without a DACL of its own reads back as: Everyone reads.
    const std::wstring plain = shared + L"\\Plain";
    ASSERT_TRUE(CreateDirectoryW(plain.c_str(), nullptr));
    EXPECT_NE(test::FolderSecurity(plain).find(L";;;WD)"), std::wstring::npos)
        << test::Narrow(test::FolderSecurity(plain));

    struct Case {
        const char* name;
        std::wstring folder;
        DWORD exitCode;
    };
    const Case cases[] = {
        {"the shared folder itself", shared, 2},
        {"a new folder in it", shared + L"\\Tarvel", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::Process run = test::StartProcess(setup, L"/S /D=" + c.folder);
        ASSERT_TRUE(run.handle);
        ASSERT_TRUE(run.WaitForExit(120000)) << "the setup program does not end";
        EXPECT_EQ(run.ExitCode(), c.exitCode);
        EXPECT_EQ(test::PathExists(c.folder + L"\\Tarvel.exe"), c.exitCode == 0);
        EXPECT_EQ(test::HasRegistryKey(HKEY_CURRENT_USER, kUninstallKey), c.exitCode == 0);
    }
    // The folder it made names Everyone nowhere, so Everyone may not change it.
    const std::wstring made = shared + L"\\Tarvel";
    const std::wstring madeRead = test::FolderSecurity(made);
    std::printf("the setup program's folder reads back as %s\n", test::Narrow(madeRead).c_str());
    EXPECT_FALSE(madeRead.empty());
    EXPECT_EQ(madeRead.find(L";;;WD)"), std::wstring::npos) << test::Narrow(madeRead);

    const test::Process run = test::StartProcess(made + L"\\Uninstall.exe", L"/S _?=" + made);
    ASSERT_TRUE(run.WaitForExit(60000));
    EXPECT_FALSE(test::HasRegistryKey(HKEY_CURRENT_USER, kUninstallKey));
    DeleteFileW((made + L"\\Uninstall.exe").c_str());
    test::RemoveTree(shared);
}

TEST_F(InstallerOnFreshMachine, UpgradeClosesTarvelAndKeepsSettingsUninstallKeepsTheUsersFiles) {
    ASSERT_NO_FATAL_FAILURE(Install());
    // Settings the user chose, and files of the user's own in the folder.
    ASSERT_NO_FATAL_FAILURE(StartTarvel("WorkPeriod=42\r\n"));
    const std::wstring settings = test::UserSettingsFile(installDir);
    // A summary the user exported into the folder is the user's: only the record goes.
    const std::map<std::wstring, std::string> own = {
        {L"My notes.txt", "mine"},
        {L"Music\\My piece.wav", test::WavTone(0.2)},
        {L"Tarvel - statistics.csv", "day,work\r\n"},
    };
    for (const auto& [name, bytes] : own) test::WriteFileBytes(installDir + name, bytes);
    const std::wstring record = RecordFileNameFor(settings);
    test::WriteFileBytes(record, "time,event,seconds,detail\r\n");

    // The same setup program again: it closes the running Tarvel, replaces the
    // files and leaves the settings and the user's files alone.
    ASSERT_NO_FATAL_FAILURE(Install());
    ASSERT_TRUE(tarvel.WaitForExit(15000)) << "the upgrade leaves the old Tarvel running";
    EXPECT_EQ(tarvel.ExitCode(), 0u);
    ExpectTheShippedFiles();
    EXPECT_NE(test::ReadFileBytes(settings).find("WorkPeriod=42"), std::string::npos);
    for (const auto& [name, bytes] : own) EXPECT_EQ(test::ReadFileBytes(installDir + name), bytes);

    ASSERT_NO_FATAL_FAILURE(Uninstall());
    std::map<std::wstring, std::string> left = test::FilesBelow(installDir);
    EXPECT_EQ(left, own) << "the uninstaller removed the user's files or left some of its own";
    EXPECT_FALSE(test::PathExists(settings));
    EXPECT_FALSE(test::PathExists(record)) << "the record of rests is left";
    EXPECT_FALSE(test::PathExists(installDir + L"Language"))
        << "an empty folder of the installation is left";
    EXPECT_FALSE(test::PathExists(shortcut));
    EXPECT_FALSE(test::HasRegistryValue(HKEY_CURRENT_USER, RunKeyPath, L"Tarvel.exe"));
}

}  // namespace
