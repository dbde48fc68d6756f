#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include "base/Errors.h"
#include "base/Handles.h"
#include "foundation/IniFile.h"
#include "foundation/Messages.h"
#include "foundation/Settings.h"
#include "foundation/Shell.h"
#include "tests/support/AppFolderTest.h"
#include "tests/support/TestSupport.h"

namespace {

class SettingsFile : public test::AppFolderTest {
protected:
    void SetUp() override {
        AppFolderTest::SetUp();
        path = GetSettingsFileName();
    }
    void TearDown() override {
        AppFolderTest::TearDown();
        RegDeleteKeyValueW(HKEY_CURRENT_USER, RunKeyPath, RunValueName().c_str());
    }
    void Write(const std::string& text) { test::WriteFileBytes(path, text); }
    std::string Read() const { return test::ReadFileBytes(path); }
    static std::wstring RunValueName() { return ExtractFileName(GetExeFileName()); }
    static bool RunValue(std::wstring& data) {
        wchar_t buffer[1024];
        DWORD size = sizeof buffer;
        if (RegGetValueW(HKEY_CURRENT_USER, RunKeyPath, RunValueName().c_str(), RRF_RT_REG_SZ,
                         nullptr, buffer, &size) != ERROR_SUCCESS)
            return false;
        data = buffer;
        return true;
    }

    std::wstring path;
};

TEST_F(SettingsFile, MissingFileGivesTheDefaultsAndCreatesNothing) {
    TTarvelSettings s;
    s.LastUpdate = 123;
    LoadSettings(s);
    EXPECT_EQ(s.AlertMethod, 3);
    EXPECT_TRUE(s.AutoRun);
    EXPECT_TRUE(s.AutoUpdate);
    EXPECT_TRUE(s.CanInterrupt);
    EXPECT_EQ(s.Language, GetDefaultLanguage());
    EXPECT_EQ(s.MusicFile, L"Canon in D.mid");
    EXPECT_EQ(s.PlayMethod, 1);
    EXPECT_EQ(s.RestPeriod, 10);
    EXPECT_EQ(s.ScreenSaver, GetCurrentScreenSaver());
    EXPECT_EQ(s.SSMethod, 0);
    EXPECT_EQ(s.WorkPeriod, 50);
    EXPECT_TRUE(s.AwayCountsAsRest);
    EXPECT_TRUE(s.HoldForPresentations);
    EXPECT_EQ(s.LastUpdate, 0);
    EXPECT_FALSE(test::PathExists(path));

    TTarvelSettings d;
    d.LastUpdate = 42;
    SetDefaultSettings(d);
    EXPECT_EQ(d.LastUpdate, 42);
    d.LastUpdate = 0;
    EXPECT_EQ(d, s);
}

struct ValueCase {
    const char* line;
    int alert;
    bool autoRun;
    int work;
};

TEST_F(SettingsFile, ReadsIntegersAndBooleansTheSharedWay) {
    const ValueCase cases[] = {
        {"AutoRun=yes", 3, true, 50},     {"AutoRun=0", 3, false, 50},
        {"AutoRun=7", 3, true, 50},       {"WorkPeriod=0x1E", 3, true, 30},
        {"WorkPeriod=0X1e", 3, true, 30}, {"WorkPeriod=abc", 3, true, 50},
        {"WorkPeriod=-5", 3, true, -5},   {"WorkPeriod=99999999999", 3, true, 50},
        {"WorkPeriod=", 3, true, 50},     {"AlertMethod= 2 ", 2, true, 50},
        {"AlertMethod=12x", 3, true, 50}, {"WorkPeriod=0", 3, true, 0},
        {"WorkPeriod=$1E", 3, true, 50},  {"AlertMethod=0x", 3, true, 50},
    };
    for (const auto& c : cases) {
        Write(std::string("[Settings]\r\n") + c.line + "\r\n");
        TTarvelSettings s;
        LoadSettings(s);
        EXPECT_EQ(s.AlertMethod, c.alert) << c.line;
        EXPECT_EQ(s.AutoRun, c.autoRun) << c.line;
        EXPECT_EQ(s.WorkPeriod, c.work) << c.line;
    }
}

TEST_F(SettingsFile, EmptyScreenSaverTakesTheSystemOne) {
    Write("[Settings]\r\nScreenSaver=\r\nLanguage=Klingon\r\n");
    TTarvelSettings s;
    LoadSettings(s);
    EXPECT_EQ(s.ScreenSaver, GetCurrentScreenSaver());
    EXPECT_EQ(s.Language, L"Klingon");
}

// Reading settings or making defaults fills the record and nothing else: the
// language in use and its messages change only where a caller switches them.
TEST_F(SettingsFile, LoadingAndDefaultsLeaveTheLanguageInUse) {
    test::CreateFolders(dir / L"Language\\");
    test::WriteFileBytes(dir / L"Language\\Klingon.ini", "[Message]\r\nMsgAlert=Qagh\r\n");
    test::WriteFileBytes(dir / L"Language\\In use.ini", "[Message]\r\nMsgAlert=Heads up\r\n");
    Write("[Settings]\r\nLanguage=Klingon\r\n");
    Texts texts;
    texts.Switch(L"In use");
    ASSERT_EQ(texts.Msg().Alert, L"Heads up");
    TTarvelSettings s;
    LoadSettings(s);
    EXPECT_EQ(s.Language, L"Klingon");
    TTarvelSettings d;
    SetDefaultSettings(d);
    EXPECT_EQ(texts.Language(), L"In use");
    EXPECT_EQ(texts.Msg().Alert, L"Heads up");
    texts.Switch(s.Language);
    EXPECT_EQ(texts.Language(), L"Klingon");
    EXPECT_EQ(texts.Msg().Alert, L"Qagh");
}

// The system's screen saver is looked up (through the shell) only for an empty or
// missing value.
int screenSaverLookups = 0;
std::wstring CountedScreenSaver() {
    ++screenSaverLookups;
    return L"System.scr";
}

TEST_F(SettingsFile, ScreenSaverDefaultIsLookedUpOnlyWhenTheValueIsMissingOrEmpty) {
    struct Case {
        const char* file;  // nullptr: no settings file
        const wchar_t* screenSaver;
        int lookups;
    };
    const Case cases[] = {
        {nullptr, L"System.scr", 1},
        {"[Settings]\r\nWorkPeriod=5\r\n", L"System.scr", 1},
        {"[Settings]\r\nScreenSaver=\r\n", L"System.scr", 1},
        {"[Settings]\r\nScreenSaver=  \r\n", L"System.scr", 1},
        {"[Settings]\r\nScreenSaver=Mine.scr\r\n", L"Mine.scr", 0},
        {"[Settings]\r\nScreenSaver=C:\\Savers\\Other.scr\r\n", L"C:\\Savers\\Other.scr", 0},
    };
    SetScreenSaverLookup(CountedScreenSaver);
    for (const auto& c : cases) {
        DeleteFileW(path.c_str());
        if (c.file) Write(c.file);
        screenSaverLookups = 0;
        TTarvelSettings s;
        LoadSettings(s);
        EXPECT_EQ(s.ScreenSaver, c.screenSaver) << (c.file ? c.file : "no file");
        EXPECT_EQ(screenSaverLookups, c.lookups) << (c.file ? c.file : "no file");
    }
    screenSaverLookups = 0;
    TTarvelSettings d;
    SetDefaultSettings(d);
    EXPECT_EQ(d.ScreenSaver, L"System.scr");
    EXPECT_EQ(screenSaverLookups, 1);
    SetScreenSaverLookup(nullptr);
}

TEST_F(SettingsFile, GarbageYieldsDefaultsWithoutHarm) {
    std::string junk = std::string("\x01\x00\x80[Settings\r\n", 14) + "[Settings]\r\nWorkPeriod=12\r\nWorkPeriod=13\r\n";
    junk += "AlertMethod=" + std::string(5000, '9') + "\r\n";
    junk += "MusicFile=" + std::string(5000, 'm') + "\r\n";
    for (int i = 0; i < 256; ++i) junk += static_cast<char>(i);
    junk += "\r\n[Update]\r\nLastUpdate=not a date\r\n";
    Write(junk);
    TTarvelSettings s;
    LoadSettings(s);
    EXPECT_EQ(s.WorkPeriod, 12);  // the first of duplicate keys
    EXPECT_EQ(s.AlertMethod, 3);
    EXPECT_EQ(s.MusicFile, std::wstring(2047, L'm'));
    EXPECT_EQ(s.LastUpdate, 0);
}

TEST_F(SettingsFile, SaveWritesThirteenKeysInOrderAndKeepsLastUpdate) {
    Write("[Update]\r\nLastUpdate=01/02/2020 10:11:12\r\n");
    TTarvelSettings s;
    SetDefaultSettings(s);
    s.AlertMethod = 2;
    s.AutoRun = false;
    s.CanInterrupt = false;
    s.Language = L"English - 1033";
    s.MusicFile = L"";
    s.ScreenSaver = L"C:\\windows\\system32\\x.scr";
    s.WorkPeriod = 1440;
    s.HoldForPresentations = false;
    SaveSettings(s);
    const std::string text = Read();
    EXPECT_NE(text.find("[Update]\r\nLastUpdate=01/02/2020 10:11:12\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Settings]\r\nAlertMethod=2\r\nAutoRun=0\r\nAutoUpdate=1\r\n"
                        "CanInterrupt=0\r\nLanguage=English - 1033\r\nMusicFile=\r\nPlayMethod=1\r\n"
                        "RestPeriod=10\r\nScreenSaver=C:\\windows\\system32\\x.scr\r\nSSMethod=0\r\n"
                        "WorkPeriod=1440\r\nAwayCountsAsRest=1\r\nHoldForPresentations=0\r\n"),
              std::string::npos)
        << text;

    TTarvelSettings back;
    LoadSettings(back);
    s.LastUpdate = back.LastUpdate;
    EXPECT_EQ(back, s);
    EXPECT_NE(back.LastUpdate, 0);
}

TEST_F(SettingsFile, RunValueFollowsAutoRunAndTheSettingsFileAlone) {
    TTarvelSettings s;
    SetDefaultSettings(s);
    SaveSettings(s);
    std::wstring data;
    EXPECT_FALSE(RunValue(data)) << "saving the settings writes the file only";
    WriteRunValue(true);
    ASSERT_TRUE(RunValue(data));
    EXPECT_EQ(data, L"\"" + GetExeFileName() + L"\"");
    WriteRunValue(false);
    EXPECT_FALSE(RunValue(data));
    WriteRunValue(false);  // deleting a missing value is no error
    EXPECT_FALSE(RunValue(data));
}

TEST_F(SettingsFile, UnwritableFileReportsItsPath) {
    // Root ignores read-only bits: a folder in the file's place makes writes fail.
    CreateDirectoryW(path.c_str(), nullptr);
    TTarvelSettings s;
    SetDefaultSettings(s);
    try {
        SaveSettings(s);
        FAIL() << "no error";
    } catch (const TarvelError& e) {
        EXPECT_EQ(e.Message(), SystemErrorMessage(L"Unable to write to " + path, ERROR_ACCESS_DENIED));
    }
    std::wstring data;
    EXPECT_FALSE(RunValue(data));
}

TEST(IniValues, DateTimeRoundTripsToTheSecond) {
    SYSTEMTIME st{2026, 12, 2, 15, 17, 42, 9, 0};
    double value;
    ASSERT_TRUE(SystemTimeToVariantTime(&st, &value));
    double back = 0;
    ASSERT_TRUE(TextToDateTime(DateTimeToText(value), back));
    EXPECT_NEAR(back, value, 0.5 / 86400);
    // Midnight is written as a date alone and read back the same.
    SYSTEMTIME midnight{2020, 2, 6, 29, 0, 0, 0, 0};
    ASSERT_TRUE(SystemTimeToVariantTime(&midnight, &value));
    EXPECT_EQ(DateTimeToText(value).find(L':'), std::wstring::npos);
    ASSERT_TRUE(TextToDateTime(DateTimeToText(value), back));
    EXPECT_EQ(back, value);
    EXPECT_FALSE(TextToDateTime(L"", back));
    EXPECT_FALSE(TextToDateTime(L"soon", back));
    EXPECT_EQ(back, value) << "a failed conversion leaves the value alone";
}

TEST(IniValues, DateConversionsKeepWorkingWhileTheirLibraryComesAndGoes) {
    // Each conversion loads the date functions and releases them after.
    SYSTEMTIME st{2031, 7, 0, 4, 8, 30, 15, 0};
    double value;
    ASSERT_TRUE(SystemTimeToVariantTime(&st, &value));
    const std::wstring text = DateTimeToText(value);
    ASSERT_NE(text, L"");
    for (int i = 0; i < 50; ++i) {
        double back = 0;
        ASSERT_TRUE(TextToDateTime(text, back)) << i;
        EXPECT_NEAR(back, value, 0.5 / 86400);
        EXPECT_EQ(DateTimeToText(back), text);
        const double now = NowAsDateTime();
        EXPECT_GT(now, 45000.0);  // after 2023
        EXPECT_LT(now, 80000.0);
    }
}

TEST(IniValues, WholeDaysAreAbsoluteAndCut) {
    EXPECT_EQ(WholeDaysBetween(100.0, 85.0), 15);
    EXPECT_EQ(WholeDaysBetween(100.0, 100.0 - 14 - 23.0 / 24), 14);
    EXPECT_EQ(WholeDaysBetween(85.0, 100.0), 15);
    EXPECT_EQ(WholeDaysBetween(NowAsDateTime(), 0), static_cast<int>(NowAsDateTime()));
}

TEST(IniValues, KeyNamesStopAtTheBuffer) {
    test::TempDir dir;
    std::string text = "[F]\r\n";
    for (int i = 0; i < 3000; ++i) text += "Key" + std::to_string(i) + "=v\r\n";
    test::WriteFileBytes(dir / L"big.ini", text);
    IniFile file(dir / L"big.ini");
    auto keys = file.ReadSectionKeys(L"F");
    ASSERT_GT(keys.size(), 1000u);
    ASSERT_LT(keys.size(), 3000u);
    size_t total = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i], L"Key" + std::to_wstring(i));
        total += keys[i].size() + 1;
    }
    EXPECT_LE(total, IniFile::KeyNamesBufferLength);
}

TEST_F(SettingsFile, MusicInfoLinesOfTheLanguageCode) {
    EXPECT_TRUE(LoadMusicInfo(L"abc").empty());
    test::CreateFolders(dir / L"Music\\Info\\");
    test::WriteFileBytes(dir / L"Music\\Info\\MusicInfo-abc.dat", "a.mid=One\r\nb.mid=Two\rc.mid=Th\xe9\nlast=4");
    EXPECT_EQ(LoadMusicInfo(L"abc"), (StringList{L"a.mid=One", L"b.mid=Two", L"c.mid=Th\u00e9", L"last=4"}));
    test::WriteFileBytes(dir / L"Music\\Info\\MusicInfo-1031.dat", "x=y\r\n");
    EXPECT_EQ(LoadMusicInfo(L"Deutsch - 1031"), (StringList{L"x=y"}));
}

// Shipped notes are UTF-16; a translator's own file may be UTF-8 or in the ANSI
// code page. The byte-order mark is no part of the first line.
TEST_F(SettingsFile, MusicInfoInEveryEncoding) {
    const struct {
        const char* encoding;
        std::string bytes;
        StringList lines;
    } cases[] = {
        {"UTF-16LE", std::string("\xFF\xFE" "a\0=\0\x85\x96\r\0\n\0\x04\x30\n\0", 16),
         {L"a=\u9685", L"\u3004"}},
        {"UTF-8", "\xEF\xBB\xBF" "a=\xD0\x94\xD0\xB0\rb=\xE2\x82\xAC", {L"a=\u0414\u0430", L"b=\u20AC"}},
        {"ANSI", "a=Th\xe9\r\n\xFF\xFE", {L"a=Th\u00e9", L"\u00ff\u00fe"}},
    };
    test::CreateFolders(dir / L"Music\\Info\\");
    for (const auto& c : cases) {
        test::WriteFileBytes(dir / L"Music\\Info\\MusicInfo-1041.dat", c.bytes);
        EXPECT_EQ(LoadMusicInfo(L"X - 1041"), c.lines) << c.encoding;
    }
}

}  // namespace
