// The real Tarvel.exe installed for the whole machine: the marker in the machine's
// registry, as the package writes it, sends the user's settings and record to the
// user's own folders and leaves the logon entry to the machine. Without the marker
// the same copy keeps everything beside its programs, as a per-user setup does.
#include <gtest/gtest.h>

#include <windows.h>

#include "base/Handles.h"
#include "foundation/FileSystem.h"
#include "foundation/LogonEntry.h"
#include "foundation/RestRecord.h"
#include "tests/support/DesktopTest.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr wchar_t MarkerKey[] = L"Software\\Tarvel";

class MachineWideProgram : public ::testing::Test {
protected:
    void SetUp() override {
        test::CopyInstallation(dir);
        ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, MarkerKey, L"MachineWide", RRF_RT_ANY, nullptr,
                               nullptr, nullptr),
                  ERROR_FILE_NOT_FOUND)
            << "the test machine carries a marker";
        const std::wstring name = ExtractFileName(test::UserSettingsFile(dir.Path()));
        roamingSettings = test::EnvVar(L"APPDATA") + L"\\Tarvel\\" + name;
        localRecord = test::EnvVar(L"LOCALAPPDATA") + L"\\Tarvel\\" +
                      ExtractFileName(RecordFileNameFor(roamingSettings));
        ASSERT_FALSE(test::PathExists(roamingSettings)) << "left by another run";
        ASSERT_FALSE(test::PathExists(localRecord)) << "left by another run";
    }
    void TearDown() override {
        tarvel.Kill();
        RegDeleteKeyValueW(HKEY_CURRENT_USER, RunKeyPath, L"Tarvel.exe");
        RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, MarkerKey, L"MachineWide");
        if (madeKey) RegDeleteKeyW(HKEY_LOCAL_MACHINE, MarkerKey);
        for (const std::wstring& file : {roamingSettings, localRecord}) {
            DeleteFileW(file.c_str());
            RemoveDirectoryW(ExtractFilePath(file).c_str());  // only when it is empty
        }
    }
    void WriteMarker() {
        UniqueHKey key;
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, MarkerKey, 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, key.put(), &disposition),
                  ERROR_SUCCESS);
        madeKey = disposition == REG_CREATED_NEW_KEY;
        const DWORD one = 1;
        ASSERT_EQ(RegSetValueExW(key.get(), L"MachineWide", 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&one), sizeof one),
                  ERROR_SUCCESS);
    }
    // Starts Tarvel, waits until it runs, then ends it as Exit does.
    void RunAndClose() {
        tarvel = test::StartProcess(dir / L"Tarvel.exe");
        ASSERT_TRUE(tarvel.handle);
        HWND app = test::WaitForTarvelWindow(tarvel.id);
        ASSERT_NE(app, nullptr);
        DWORD_PTR answer = 99;
        ASSERT_TRUE(SendMessageTimeoutW(app, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 15000, &answer));
        ASSERT_TRUE(tarvel.WaitForExit(15000));
    }
    static std::wstring RunValue() {
        wchar_t data[1024] = L"";
        DWORD size = sizeof data;
        if (RegGetValueW(HKEY_CURRENT_USER, RunKeyPath, L"Tarvel.exe", RRF_RT_REG_SZ, nullptr, data,
                         &size) != ERROR_SUCCESS)
            return L"<none>";
        return data;
    }

    test::TempDir dir;
    test::Process tarvel;
    std::wstring roamingSettings, localRecord;
    bool madeKey = false;
};

TEST_F(MachineWideProgram, KeepsTheUsersFilesInTheUsersFoldersAndWritesNoLogonEntry) {
    const std::wstring beside = test::UserSettingsFile(dir.Path());
    const std::wstring besideRecord = RecordFileNameFor(beside);
    const std::wstring quotedExe = L"\"" + dir / L"Tarvel.exe" + L"\"";
    // Without the marker: as a per-user setup, all beside the programs.
    test::WriteFileBytes(beside, "[Settings]\r\nAutoUpdate=0\r\nWorkPeriod=21\r\n");
    ASSERT_NO_FATAL_FAILURE(RunAndClose());
    EXPECT_NE(test::ReadFileBytes(beside).find("WorkPeriod=21"), std::string::npos);
    EXPECT_NE(test::ReadFileBytes(besideRecord).find(",work-start,"), std::string::npos);
    EXPECT_EQ(RunValue(), quotedExe);
    EXPECT_FALSE(test::PathExists(roamingSettings));
    EXPECT_FALSE(test::PathExists(localRecord));

    // With it: the user's folders, made at the first write; the entry that starts this
    // program goes at Exit, and none is written.
    ASSERT_TRUE(DeleteFileW(beside.c_str()));
    ASSERT_TRUE(DeleteFileW(besideRecord.c_str()));
    ASSERT_NO_FATAL_FAILURE(WriteMarker());
    ASSERT_NO_FATAL_FAILURE(RunAndClose());
    EXPECT_NE(test::ReadFileBytes(roamingSettings).find("[Settings]\r\n"), std::string::npos);
    EXPECT_NE(test::ReadFileBytes(localRecord).find(",work-start,"), std::string::npos);
    EXPECT_FALSE(test::PathExists(beside));
    EXPECT_FALSE(test::PathExists(besideRecord));
    EXPECT_EQ(RunValue(), L"<none>");
}

// A desk with both installations: whichever starts second ends at once, since both
// hold the same single-instance mutex whatever their folder.
TEST_F(MachineWideProgram, APerUserCopyElsewhereDoesNotRunBesideIt) {
    test::TempDir perUser;
    test::CopyInstallation(perUser);
    ASSERT_NO_FATAL_FAILURE(WriteMarker());
    tarvel = test::StartProcess(dir / L"Tarvel.exe");
    ASSERT_TRUE(tarvel.handle);
    ASSERT_NE(test::WaitForTarvelWindow(tarvel.id), nullptr);
    test::Process other = test::StartProcess(perUser / L"Tarvel.exe");
    ASSERT_TRUE(other.handle);
    EXPECT_TRUE(other.WaitForExit(15000));
    EXPECT_EQ(other.ExitCode(), 0u);
    other.Kill();
    EXPECT_TRUE(tarvel.Running());
}

}  // namespace
