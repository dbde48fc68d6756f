// A machine-wide Tarvel on a desk that had the per-user setup: the settings and the
// record are taken over once, and the per-user copy no longer starts at logon.
#include <gtest/gtest.h>

#include <windows.h>

#include "foundation/FileSystem.h"
#include "foundation/LogonEntry.h"
#include "foundation/Paths.h"
#include "foundation/PerUserCopy.h"
#include "foundation/RestRecord.h"
#include "tests/support/AppFolderTest.h"
#include "tests/support/MachineWide.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr wchar_t TestKey[] = L"Software\\TarvelTests\\Uninstall\\Tarvel";

class PerUserCopyTest : public test::AppFolderTest {
protected:
    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\TarvelTests");
        RegDeleteKeyValueW(HKEY_CURRENT_USER, RunKeyPath, RunName().c_str());
        AppFolderTest::TearDown();
    }
    static std::wstring RunName() { return ExtractFileName(GetExeFileName()); }
    static void SetRunValue(const std::wstring& data) {
        ASSERT_EQ(
            RegSetKeyValueW(HKEY_CURRENT_USER, RunKeyPath, RunName().c_str(), REG_SZ, data.c_str(),
                            static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
    }
    static std::wstring RunValue() {
        wchar_t buffer[1024] = L"";
        DWORD size = sizeof buffer;
        if (RegGetValueW(HKEY_CURRENT_USER, RunKeyPath, RunName().c_str(), RRF_RT_REG_SZ, nullptr,
                         buffer, &size) != ERROR_SUCCESS)
            return L"<none>";
        return buffer;
    }
    // The per-user copy's settings file and record, named as this user's.
    void WritePerUserFiles(const std::string& settings) {
        test::WriteFileBytes(perUser / ExtractFileName(SettingsFileNameFor(L"", haveUser, user)),
                             settings);
        test::WriteFileBytes(
            RecordFileNameFor(perUser / ExtractFileName(SettingsFileNameFor(L"", haveUser, user))),
            "time,event,seconds,detail\r\n2027-01-01 09:00:00,start,,\r\n");
    }

    test::TempDir perUser;
    std::wstring user;
    bool haveUser = GetLoginUserName(user);
};

TEST_F(PerUserCopyTest, TheUninstallEntryNamesTheFolder) {
    EXPECT_EQ(PerUserInstallationDir(HKEY_CURRENT_USER, TestKey), L"");
    std::wstring location = perUser.Path();
    location.pop_back();  // the setup writes it without its backslash
    ASSERT_EQ(
        RegSetKeyValueW(HKEY_CURRENT_USER, TestKey, L"InstallLocation", REG_SZ, location.c_str(),
                        static_cast<DWORD>((location.size() + 1) * sizeof(wchar_t))),
        ERROR_SUCCESS);
    EXPECT_EQ(PerUserInstallationDir(HKEY_CURRENT_USER, TestKey), perUser.Path());
    const std::wstring gone = perUser / L"gone";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, TestKey, L"InstallLocation", REG_SZ, gone.c_str(),
                              static_cast<DWORD>((gone.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    EXPECT_EQ(PerUserInstallationDir(HKEY_CURRENT_USER, TestKey), L"");
}

TEST_F(PerUserCopyTest, MachineWideTakesOverTheSettingsOnceAndStopsTheCopysLogonEntry) {
    const test::MachineWideScope scope;
    WritePerUserFiles("[Settings]\r\nWorkPeriod=33\r\n");
    const std::wstring theirs = L"\"" + perUser / RunName() + L"\"";
    SetRunValue(theirs);
    EXPECT_TRUE(AdoptPerUserCopy(perUser.Path()));
    EXPECT_EQ(test::ReadFileBytes(GetSettingsFileName()), "[Settings]\r\nWorkPeriod=33\r\n");
    EXPECT_EQ(RestRecord::Read(GetRecordFileName()).value_or(""),
              "time,event,seconds,detail\r\n2027-01-01 09:00:00,start,,\r\n");
    EXPECT_EQ(RunValue(), L"<none>");
    // Once: the user's settings from then on are this installation's own.
    WritePerUserFiles("[Settings]\r\nWorkPeriod=44\r\n");
    SetRunValue(theirs);
    EXPECT_FALSE(AdoptPerUserCopy(perUser.Path()));
    EXPECT_EQ(test::ReadFileBytes(GetSettingsFileName()), "[Settings]\r\nWorkPeriod=33\r\n");
    EXPECT_EQ(RunValue(), L"<none>") << "the copy starts at logon again";
    // Another program's entry of the same name stays.
    SetRunValue(L"\"C:\\Other\\" + RunName() + L"\"");
    AdoptPerUserCopy(perUser.Path());
    EXPECT_EQ(RunValue(), L"\"C:\\Other\\" + RunName() + L"\"");
}

TEST_F(PerUserCopyTest, NothingIsTakenOverWhereNothingIsTheCopys) {
    const std::wstring theirs = L"\"" + perUser / RunName() + L"\"";
    struct Case {
        const char* name;
        bool machineWide;
        bool sameFolder;  // the entry names this installation itself
    };
    const Case cases[] = {{"a per-user installation", false, false},
                          {"its own folder", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::MachineWideScope scope(c.machineWide);
        WritePerUserFiles("[Settings]\r\nWorkPeriod=33\r\n");
        SetRunValue(theirs);
        EXPECT_FALSE(AdoptPerUserCopy(c.sameFolder ? dir.Path() : perUser.Path()));
        if (c.machineWide) {
            EXPECT_FALSE(test::PathExists(GetSettingsFileName()));
        } else {
            EXPECT_EQ(GetSettingsFileName(), dir / ExtractFileName(GetSettingsFileName()));
            EXPECT_FALSE(test::PathExists(GetSettingsFileName()));
        }
        EXPECT_EQ(RunValue(), theirs);
    }
    // With no folder at all nothing happens either.
    const test::MachineWideScope scope;
    EXPECT_FALSE(AdoptPerUserCopy(L""));
    EXPECT_EQ(RunValue(), theirs);
}

}  // namespace
