#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "base/Handles.h"

#include "foundation/FileSystem.h"
#include "foundation/Messages.h"
#include "foundation/Paths.h"
#include "foundation/IniFile.h"
#include "foundation/RestRecord.h"
#include "tests/support/AppFolderTest.h"
#include "tests/support/MachineWide.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(ScreenSaverDir, FollowsTheReleaseAndAddsOneBackslash) {
    EXPECT_EQ(ScreenSaverDirFor(6, L"C:\\WINDOWS", L"C:\\WINDOWS\\system32"),
              L"C:\\WINDOWS\\system32\\");
    EXPECT_EQ(ScreenSaverDirFor(2, L"C:\\WINDOWS", L"C:\\WINDOWS\\SYSTEM"), L"C:\\WINDOWS\\");
    EXPECT_EQ(ScreenSaverDirFor(-1, L"C:\\", L"C:\\SYSTEM"), L"C:\\");
    EXPECT_EQ(ScreenSaverDirFor(7, L"C:\\W", L"D:\\"), L"D:\\");
    EXPECT_EQ(GetScreenSaverDir(), GetSystemDir() + L"\\");
    EXPECT_FALSE(GetWindowsDir().empty());
    EXPECT_NE(GetWindowsDir().back(), L'\\');
}

TEST(InstallationFolders, HangBelowTheProgramFolder) {
    const std::wstring app = GetAppDir();
    ASSERT_FALSE(app.empty());
    EXPECT_EQ(app.back(), L'\\');
    EXPECT_EQ(app, ExtractFilePath(GetExeFileName()));
    EXPECT_EQ(GetLanguageDir(), app + L"Language\\");
    EXPECT_EQ(GetMusicDir(), app + L"Music\\");
    EXPECT_EQ(GetMusicInfoDir(), GetMusicDir() + L"Info\\");
    EXPECT_EQ(GetHelpDir(), app + L"Help\\");
}

using LanguageFolder = test::AppFolderTest;

TEST_F(LanguageFolder, ListsIniFilesWithoutTheirExtension) {
    test::WriteFileBytes(dir / L"Language\\A.ini", "");
    test::WriteFileBytes(dir / L"Language\\B.C.ini", "");
    test::WriteFileBytes(dir / L"Language\\readme.txt", "");
    StringList names = ListLanguages();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (StringList{L"A", L"B.C"}));
}

TEST_F(LanguageFolder, MissingFolderListsNoLanguage) {
    test::RemoveTree(dir / L"Language");
    EXPECT_TRUE(ListLanguages().empty());
}

TEST(LanguageCode, IsTheLastFourCharacters) {
    EXPECT_EQ(LanguageCode(L"B - 2052"), L"2052");
    EXPECT_EQ(LanguageCode(L"English - 1033"), L"1033");
    EXPECT_EQ(LanguageCode(L"abc"), L"abc");
    EXPECT_EQ(LanguageCode(L"abcd"), L"abcd");
    EXPECT_EQ(LanguageCode(L""), L"");
}

TEST(DefaultLanguage, FirstNameHoldingTheIdentifierWins) {
    EXPECT_EQ(ChooseDefaultLanguage(2052, L"Chinese", {L"A - 1033", L"B - 2052", L"C - 2052"}),
              L"B - 2052");
    EXPECT_EQ(ChooseDefaultLanguage(2052, L"Chinese (PRC)", {L"A - 1033"}),
              L"Chinese (PRC) - 2052");
    EXPECT_EQ(ChooseDefaultLanguage(1033, L"English", {}), L"English - 1033");
}

TEST_F(LanguageFolder, DefaultLanguageUsesTheSystemLanguage) {
    const std::wstring id = std::to_wstring(GetSystemDefaultLangID());
    const std::wstring none = GetDefaultLanguage();
    EXPECT_EQ(LanguageCode(none), id);
    EXPECT_GT(none.size(), id.size() + 3);
    test::WriteFileBytes(dir / L"Language\\Mine - " + id + L".ini", "");
    EXPECT_EQ(GetDefaultLanguage(), L"Mine - " + id);
}

TEST(SettingsFileName, OnePerUserOrTheSharedName) {
    EXPECT_EQ(SettingsFileNameFor(L"C:\\T\\", true, L"Ann"), L"C:\\T\\Tarvel - Ann.ini");
    EXPECT_EQ(SettingsFileNameFor(L"C:\\T\\", false, L""), L"C:\\T\\Tarvel.ini");
    // Names outside the ANSI code page still make a usable file.
    const std::wstring name = L"\u0416\u00e9\u4e2d";
    test::TempDir dir;
    const std::wstring path = SettingsFileNameFor(dir.Path(), true, name);
    EXPECT_EQ(path, dir.Path() + L"Tarvel - " + name + L".ini");
    ASSERT_TRUE(WritePrivateProfileStringW(L"Settings", L"WorkPeriod", L"5", path.c_str()));
    EXPECT_EQ(GetPrivateProfileIntW(L"Settings", L"WorkPeriod", 0, path.c_str()), 5);
}

TEST(SettingsFileName, UsesTheLoggedOnUser) {
    std::wstring user;
    ASSERT_TRUE(GetLoginUserName(user));
    EXPECT_FALSE(user.empty());
    EXPECT_EQ(GetSettingsFileName(), GetAppDir() + L"Tarvel - " + user + L".ini");
}

// ---- An installation for the whole machine ---------------------------------------

using UserFolders = test::AppFolderTest;

// The user writes nothing into an installation for the whole machine: the settings,
// the record and added music go to the user's own folders; a per-user installation
// keeps them all beside its programs.
TEST_F(UserFolders, FollowTheInstallationKind) {
    std::wstring user;
    ASSERT_TRUE(GetLoginUserName(user));
    const std::wstring settingsName = L"Tarvel - " + user + L".ini";
    const std::wstring recordName = L"Tarvel - " + user + L" - history.csv";
    for (const bool machineWide : {false, true}) {
        SCOPED_TRACE(machineWide ? "machine-wide" : "per user");
        const test::MachineWideScope scope(machineWide);
        EXPECT_EQ(IsMachineWideInstallation(), machineWide);
        const std::wstring settingsDir = machineWide ? scope.Roaming() : dir.Path();
        const std::wstring recordDir = machineWide ? scope.Local() : dir.Path();
        EXPECT_EQ(GetSettingsFileName(), settingsDir + settingsName);
        EXPECT_EQ(GetRecordFileName(), recordDir + recordName);
        EXPECT_EQ(GetMusicDir(), dir / L"Music\\");
        EXPECT_EQ(GetUserMusicDir(), machineWide ? scope.Roaming() + L"Music\\" : dir / L"Music\\");
        const StringList musicDirs =
            machineWide ? StringList{dir / L"Music\\", scope.Roaming() + L"Music\\"}
                        : StringList{dir / L"Music\\"};
        EXPECT_EQ(GetMusicDirs(), musicDirs);
        // The language files and the help stay the installation's.
        EXPECT_EQ(GetLanguageDir(), dir / L"Language\\");
    }
}

// Nothing is there before the first write: the settings file and the record each
// come with their folder.
TEST_F(UserFolders, FirstWritesMakeTheirFolders) {
    const test::MachineWideScope scope;
    ASSERT_FALSE(test::PathExists(scope.Roaming()));
    ASSERT_FALSE(test::PathExists(scope.Local()));
    IniFile(GetSettingsFileName()).WriteInteger(L"Settings", L"WorkPeriod", 7);
    EXPECT_EQ(IniFile(GetSettingsFileName()).ReadInteger(L"Settings", L"WorkPeriod", 0), 7);
    EXPECT_TRUE(test::PathExists(GetSettingsFileName()));
    RestRecord record(GetRecordFileName());
    EXPECT_TRUE(record.Append("2027-01-02 10:00:00,start,,"));
    EXPECT_EQ(RestRecord::Read(GetRecordFileName()).value_or(""),
              std::string(RestRecord::Header) + "2027-01-02 10:00:00,start,,\r\n");
    // Nothing went beside the programs.
    EXPECT_FALSE(test::PathExists(dir / ExtractFileName(GetSettingsFileName())));
    EXPECT_FALSE(test::PathExists(dir / ExtractFileName(GetRecordFileName())));
}

TEST(ForceDirectories, MakesEveryMissingLevelOnce) {
    test::TempDir dir;
    const std::wstring deep = dir / L"a\\b\\c\\";
    EXPECT_FALSE(DirectoryExists(deep));
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_TRUE(ForceDirectories(dir / L"a\\b"));  // there already
    // A file in the way is no folder.
    test::WriteFileBytes(dir / L"file", "x");
    EXPECT_FALSE(ForceDirectories(dir / L"file\\sub"));
    EXPECT_FALSE(ForceDirectories(L""));
}

// Music comes from both folders, the installation's first; a name both hold is the
// installation's piece and is listed once.
TEST_F(UserFolders, MusicIsListedFromBothFolders) {
    const test::MachineWideScope scope;
    test::CreateFolders(dir / L"Music\\");
    test::CreateFolders(scope.Roaming() + L"Music\\");
    test::WriteFileBytes(dir / L"Music\\Canon.mid", "c");
    test::WriteFileBytes(dir / L"Music\\Same.mid", "installation");
    test::WriteFileBytes(scope.Roaming() + L"Music\\Mine.m3u", "m");
    test::WriteFileBytes(scope.Roaming() + L"Music\\same.mid", "user");
    StringList names = ListMusic();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[2], L"Mine.m3u");
    std::sort(names.begin(), names.begin() + 2);
    EXPECT_EQ(names, (StringList{L"Canon.mid", L"Same.mid", L"Mine.m3u"}));
    EXPECT_EQ(FindMusic(L"Mine.m3u"), scope.Roaming() + L"Music\\Mine.m3u");
    EXPECT_EQ(FindMusic(L"Same.mid"), dir / L"Music\\Same.mid");
    EXPECT_EQ(FindMusic(L"Gone.mid"), L"");
    EXPECT_EQ(FindMusic(L""), L"");
}

// The system's own folders, under Wine's user profile as under Windows.
TEST(SystemUserFolders, AreTheApplicationDataFolders) {
    const std::wstring roaming = GetRoamingUserDir(), local = GetLocalUserDir();
    EXPECT_TRUE(SameText(roaming, test::EnvVar(L"APPDATA") + L"\\Tarvel\\")) << roaming;
    EXPECT_TRUE(SameText(local, test::EnvVar(L"LOCALAPPDATA") + L"\\Tarvel\\")) << local;
}

// The marker: MachineWide=1, a DWORD, under HKLM\Software\Tarvel, in the program's view.
class MachineWideMarker : public ::testing::Test {
protected:
    void TearDown() override {
        RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\Tarvel", L"MachineWide");
        if (made_) RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Tarvel");
    }
    void Write(DWORD type, const void* data, DWORD size) {
        UniqueHKey key;
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Tarvel", 0, nullptr, 0,
                                  KEY_SET_VALUE, nullptr, key.put(), &disposition),
                  ERROR_SUCCESS);
        made_ = made_ || disposition == REG_CREATED_NEW_KEY;
        ASSERT_EQ(RegSetValueExW(key.get(), L"MachineWide", 0, type, static_cast<const BYTE*>(data),
                                 size),
                  ERROR_SUCCESS);
    }
    bool made_ = false;
};

TEST_F(MachineWideMarker, OnlyADwordOfOneCounts) {
    ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Tarvel", L"MachineWide", RRF_RT_ANY,
                           nullptr, nullptr, nullptr),
              ERROR_FILE_NOT_FOUND)
        << "the test machine carries a marker";
    EXPECT_FALSE(ReadMachineWideMarker());
    const DWORD one = 1, zero = 0, two = 2;
    Write(REG_DWORD, &one, sizeof one);
    EXPECT_TRUE(ReadMachineWideMarker());
    Write(REG_DWORD, &zero, sizeof zero);
    EXPECT_FALSE(ReadMachineWideMarker());
    Write(REG_DWORD, &two, sizeof two);
    EXPECT_FALSE(ReadMachineWideMarker());
    Write(REG_SZ, L"1", sizeof L"1");
    EXPECT_FALSE(ReadMachineWideMarker());
    // The test's override decides over the marker, and gives it back.
    Write(REG_DWORD, &one, sizeof one);
    SetMachineWideOverride(false);
    EXPECT_FALSE(IsMachineWideInstallation());
    SetMachineWideOverride(true);
    EXPECT_TRUE(IsMachineWideInstallation());
    SetMachineWideOverride(std::nullopt);
}

}  // namespace
