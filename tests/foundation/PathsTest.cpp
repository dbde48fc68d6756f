#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/FileSystem.h"
#include "foundation/Messages.h"
#include "foundation/Paths.h"
#include "tests/support/AppFolderTest.h"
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

}  // namespace
