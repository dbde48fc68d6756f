// The 64-bit twin of the MSI package on a machine where Tarvel was never
// installed (a fresh Wine prefix): silent installs for the whole machine through
// msiexec, the logon entry only when asked, an upgrade in place, an older package
// refused, and a removal that leaves the users' files.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types they use.
#include <msi.h>
#include <shlobj.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/Identity.h"
#include "foundation/LogonEntry.h"
#include "foundation/RestRecord.h"
#include "tests/support/DesktopTest.h"
#include "tests/support/Registry.h"
#include "tests/support/TestSupport.h"

namespace {

// The test is a 64-bit program: its default view is the native one, which the
// 64-bit twin programs read and the 64-bit package writes.
constexpr wchar_t kMarkerKey[] = L"Software\\Tarvel";
// The name the programs look for (MachineStartsAtLogon): the program's file name.
constexpr wchar_t kMachineRunName[] = L"Tarvel.exe";
// What msiexec returns when a launch condition refuses the package.
constexpr DWORD kInstallFailure = ERROR_INSTALL_FAILURE;

// The products installed under the package's upgrade code.
std::vector<std::wstring> RelatedProducts() {
    std::vector<std::wstring> products;
    wchar_t code[39] = L"";
    for (DWORD i = 0;
         MsiEnumRelatedProductsW(identity::MsiUpgradeCode, 0, i, code) == ERROR_SUCCESS; ++i)
        products.push_back(code);
    return products;
}

std::wstring ProductVersion(const std::wstring& product) {
    wchar_t text[64] = L"";
    DWORD size = 64;
    MsiGetProductInfoW(product.c_str(), INSTALLPROPERTY_VERSIONSTRING, text, &size);
    return text;
}

class MsiOnFreshMachine : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto [variable, path] :
             {std::pair{L"TARVEL_MSI", &msi}, std::pair{L"TARVEL_MSI_NEXT", &nextMsi},
              std::pair{L"TARVEL_MSI_OLDER", &olderMsi},
              std::pair{L"TARVEL_MSI_NEXT_TARVEL", &nextTarvel}}) {
            *path = test::UnixToWindowsPath(test::EnvVar(variable));
            ASSERT_TRUE(test::PathExists(*path)) << test::Narrow(*path);
        }
        wchar_t system[MAX_PATH] = L"";
        GetSystemDirectoryW(system, MAX_PATH);
        msiexec = std::wstring(system) + L"\\msiexec.exe";
        installDir = test::ShellFolder(CSIDL_PROGRAM_FILES) + L"\\Tarvel\\";
        // ProgramMenuFolder: with ALLUSERS=1 Windows resolves it to the all-users
        // Start menu; Wine 8's msi keeps the user's (its log says ProgramMenuFolder =
        // C:\users\<user>\AppData\Roaming\...). msi_data_tests checks the table.
        shortcuts = {test::ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Tarvel.lnk",
                     test::ShellFolder(CSIDL_PROGRAMS) + L"\\Tarvel.lnk"};
    }

    // msiexec with the given arguments, silently; its exit code.
    DWORD Msiexec(const std::wstring& arguments) const {
        const test::Process run = test::StartProcess(msiexec, arguments + L" /qn");
        if (!run.handle) {
            ADD_FAILURE() << "msiexec does not start";
            return ~0u;
        }
        if (!run.WaitForExit(180000)) {
            ADD_FAILURE() << "msiexec does not end";
            return ~0u;
        }
        return run.ExitCode();
    }
    void Install(const std::wstring& package, const std::wstring& properties = L"") const {
        EXPECT_EQ(
            Msiexec(L"/i \"" + package + L"\"" + (properties.empty() ? L"" : L" " + properties)),
            0u)
            << test::Narrow(package) << " " << test::Narrow(properties);
    }
    void Remove(const std::wstring& package) const {
        EXPECT_EQ(Msiexec(L"/x \"" + package + L"\""), 0u) << test::Narrow(package);
    }
    void ExpectTheShippedFiles(const std::map<std::wstring, std::string>& replaced = {}) const {
        std::map<std::wstring, std::string> shipped = test::FilesBelow(test::DistDir());
        std::erase_if(shipped, [](const auto& file) { return test::MadeByARun(file.first); });
        ASSERT_FALSE(shipped.empty());
        for (const auto& [name, bytes] : replaced) shipped[name] = bytes;
        const std::map<std::wstring, std::string> installed = test::FilesBelow(installDir);
        for (const auto& [name, bytes] : shipped) {
            const auto found = installed.find(name);
            if (found == installed.end())
                ADD_FAILURE() << test::Narrow(name) << " is not installed";
            else if (found->second != bytes)
                ADD_FAILURE() << test::Narrow(name) << " is not installed as it shipped";
        }
    }
    bool HasRunValue() const {
        return test::HasRegistryValue(HKEY_LOCAL_MACHINE, RunKeyPath, kMachineRunName);
    }

    int Shortcuts() const {
        return static_cast<int>(test::PathExists(shortcuts[0])) +
               static_cast<int>(test::PathExists(shortcuts[1]));
    }

    std::wstring msi, nextMsi, olderMsi, nextTarvel, msiexec, installDir;
    std::vector<std::wstring> shortcuts;
};

// Asked for, the logon entry names the installed Tarvel for every user; not asked
// for, there is none, and the removal takes it away again.
TEST_F(MsiOnFreshMachine, WritesTheMachineLogonEntryOnlyWhenAsked) {
    ASSERT_FALSE(test::PathExists(installDir)) << "not a fresh machine";
    struct Case {
        const char* name;
        const wchar_t* properties;
        bool logonEntry;
    };
    const Case cases[] = {
        {"AUTOSTART=1", L"AUTOSTART=1", true},
        {"no property", L"", false},
        {"AUTOSTART=0", L"AUTOSTART=0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(HasRunValue());
        ASSERT_NO_FATAL_FAILURE(Install(msi, c.properties));
        ASSERT_TRUE(test::PathExists(installDir + L"Tarvel.exe"));
        EXPECT_EQ(HasRunValue(), c.logonEntry);
        if (c.logonEntry) {
            EXPECT_EQ(test::RegistryText(HKEY_LOCAL_MACHINE, RunKeyPath, kMachineRunName),
                      L"\"" + installDir + L"Tarvel.exe\"");
        }
        // The per-user entry is Tarvel's own, never the package's.
        EXPECT_FALSE(test::HasRegistryValue(HKEY_CURRENT_USER, RunKeyPath, L"Tarvel.exe"));
        ASSERT_NO_FATAL_FAILURE(Remove(msi));
        EXPECT_FALSE(HasRunValue()) << "the removal leaves the logon entry";
        EXPECT_FALSE(test::PathExists(installDir + L"Tarvel.exe"));
    }
}

TEST_F(MsiOnFreshMachine, InstallsUpgradesRefusesAnOlderOneAndRemovesWithoutTheUsersFiles) {
    ASSERT_FALSE(test::PathExists(installDir)) << "not a fresh machine";
    ASSERT_FALSE(test::HasRegistryValue(HKEY_LOCAL_MACHINE, kMarkerKey, L"MachineWide"));
    ASSERT_TRUE(RelatedProducts().empty());

    ASSERT_NO_FATAL_FAILURE(Install(msi));
    ExpectTheShippedFiles();
    EXPECT_EQ(test::RegistryDword(HKEY_LOCAL_MACHINE, kMarkerKey, L"MachineWide"), 1u);
    EXPECT_EQ(Shortcuts(), 1) << "no Start-menu entry";
    EXPECT_FALSE(HasRunValue());
    std::vector<std::wstring> products = RelatedProducts();
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(ProductVersion(products[0]), L"" TARVEL_VERSION);

    // What users and Tarvel wrote: settings and records in the profile and, as a
    // portable Tarvel keeps them, in the installation folder.
    const std::wstring profileFolder = test::ShellFolder(CSIDL_APPDATA) + L"\\Tarvel\\";
    const std::wstring localFolder = test::ShellFolder(CSIDL_LOCAL_APPDATA) + L"\\Tarvel\\";
    const std::wstring settingsName = test::UserSettingsFile(installDir).substr(installDir.size());
    const std::wstring recordName =
        RecordFileNameFor(test::UserSettingsFile(installDir)).substr(installDir.size());
    const std::map<std::wstring, std::string> usersFiles = {
        {profileFolder + settingsName, "[Settings]\r\nWorkPeriod=42\r\n"},
        {localFolder + recordName, "time,event,seconds,detail\r\n"},
        {installDir + settingsName, "[Settings]\r\nWorkPeriod=43\r\n"},
        {installDir + recordName, "time,event,seconds,detail\r\n"},
    };
    test::CreateFolders(profileFolder);
    test::CreateFolders(localFolder);
    for (const auto& [path, bytes] : usersFiles) test::WriteFileBytes(path, bytes);
    for (const auto& [path, bytes] : usersFiles) ASSERT_EQ(test::ReadFileBytes(path), bytes);

    // A package whose version differs in the fourth part only replaces this one in
    // place: one product, the new version, its files.
    ASSERT_NO_FATAL_FAILURE(Install(nextMsi, L"AUTOSTART=1"));
    products = RelatedProducts();
    ASSERT_EQ(products.size(), 1u) << "the older product is still registered";
    EXPECT_EQ(ProductVersion(products[0]), L"" TARVEL_NEXT_VERSION);
    const std::string nextBytes = test::ReadFileBytes(nextTarvel);
    ASSERT_NE(nextBytes, test::ReadFileBytes(test::DistDir() + L"\\Tarvel.exe"));
    ExpectTheShippedFiles({{L"Tarvel.exe", nextBytes}});
    EXPECT_TRUE(HasRunValue());

    // An older package over the newer one is refused and changes nothing.
    EXPECT_EQ(Msiexec(L"/i \"" + olderMsi + L"\""), kInstallFailure);
    products = RelatedProducts();
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(ProductVersion(products[0]), L"" TARVEL_NEXT_VERSION);
    EXPECT_EQ(test::ReadFileBytes(installDir + L"Tarvel.exe"), nextBytes);

    for (const auto& [path, bytes] : usersFiles) EXPECT_EQ(test::ReadFileBytes(path), bytes);
    ASSERT_NO_FATAL_FAILURE(Remove(nextMsi));
    EXPECT_TRUE(RelatedProducts().empty());
    for (const wchar_t* program : {L"Tarvel.exe", L"Updater.exe", L"Tarvel.scr"})
        EXPECT_FALSE(test::PathExists(installDir + program)) << test::Narrow(program);
    EXPECT_FALSE(test::PathExists(installDir + L"Language")) << "an installed folder is left";
    EXPECT_FALSE(test::HasRegistryValue(HKEY_LOCAL_MACHINE, kMarkerKey, L"MachineWide"));
    EXPECT_EQ(Shortcuts(), 0) << "the Start-menu entry is left";
    EXPECT_FALSE(HasRunValue());
    for (const auto& [path, bytes] : usersFiles)
        EXPECT_EQ(test::ReadFileBytes(path), bytes) << test::Narrow(path) << " was touched";
}

// The installed Tarvel as a user starts it: the settings it saves go to the user's
// roaming profile, the record to the local one, and it writes no logon entry of the
// user's (the machine's starts it). The same program without the package's marker
// keeps them beside itself and writes the user's entry, as a per-user Tarvel does.
TEST_F(MsiOnFreshMachine, TheInstalledTarvelKeepsTheUsersFilesInTheProfile) {
    ASSERT_TRUE(RelatedProducts().empty()) << "not a fresh machine";
    ASSERT_NO_FATAL_FAILURE(Install(msi));
    const std::wstring beside = test::UserSettingsFile(installDir);
    const std::wstring name = beside.substr(installDir.size());
    const std::wstring roaming = test::ShellFolder(CSIDL_APPDATA) + L"\\Tarvel\\" + name;
    const std::wstring record = test::ShellFolder(CSIDL_LOCAL_APPDATA) + L"\\Tarvel\\" +
                                RecordFileNameFor(beside).substr(installDir.size());
    const auto runOnce = [&] {
        test::Process tarvel = test::StartProcess(installDir + L"Tarvel.exe");
        ASSERT_TRUE(tarvel.handle);
        ASSERT_NE(test::WaitForTarvelWindow(tarvel.id, 60000), nullptr) << "Tarvel did not start";
        // Its first work period is in the record as soon as it runs.
        test::WaitUntil(
            [&] { return test::PathExists(record) || test::PathExists(RecordFileNameFor(beside)); },
            15000);
        // Ended as the Updater ends it: its hidden window's close message.
        PostMessageW(FindWindowW(identity::ApplicationClass, identity::TarvelTitle), WM_CLOSE, 0,
                     0);
        ASSERT_TRUE(tarvel.WaitForExit(30000)) << "Tarvel did not end";
    };
    const auto userRunValue = [] {
        return test::HasRegistryValue(HKEY_CURRENT_USER, RunKeyPath, L"Tarvel.exe");
    };
    ASSERT_FALSE(userRunValue());
    // The users' files an earlier removal rightly left in the folder go first.
    DeleteFileW(beside.c_str());
    DeleteFileW(RecordFileNameFor(beside).c_str());
    ASSERT_FALSE(test::PathExists(beside));

    ASSERT_NO_FATAL_FAILURE(runOnce());
    EXPECT_NE(test::ReadFileBytes(roaming).find("[Settings]"), std::string::npos)
        << test::Narrow(roaming);
    EXPECT_NE(test::ReadFileBytes(record).find("work-start"), std::string::npos)
        << test::Narrow(record);
    EXPECT_FALSE(test::PathExists(beside)) << "settings beside the installed programs";
    EXPECT_FALSE(userRunValue()) << "a logon entry of the user's";

    // The control: without the marker the same program behaves as a per-user one.
    HKEY marker = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMarkerKey, 0, KEY_SET_VALUE, &marker),
              ERROR_SUCCESS);
    RegDeleteValueW(marker, L"MachineWide");
    // No automatic update check in the seconds it runs.
    test::WriteFileBytes(beside, "[Settings]\r\nAutoUpdate=0\r\n");
    ASSERT_NO_FATAL_FAILURE(runOnce());
    const DWORD one = 1;
    RegSetValueExW(marker, L"MachineWide", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                   sizeof one);
    RegCloseKey(marker);
    EXPECT_NE(test::ReadFileBytes(beside).find("AutoRun=1"), std::string::npos)
        << "the control kept no settings beside itself";
    EXPECT_TRUE(userRunValue()) << "the control wrote no logon entry";
    RegDeleteKeyValueW(HKEY_CURRENT_USER, RunKeyPath, L"Tarvel.exe");
    DeleteFileW(beside.c_str());
    DeleteFileW(RecordFileNameFor(beside).c_str());

    ASSERT_NO_FATAL_FAILURE(Remove(msi));
    EXPECT_TRUE(RelatedProducts().empty());
    EXPECT_TRUE(test::PathExists(roaming)) << "the removal took the user's settings";
}

}  // namespace
