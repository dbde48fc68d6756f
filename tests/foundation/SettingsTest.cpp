#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <variant>

#include "base/Errors.h"
#include "base/Handles.h"
#include "foundation/FileSystem.h"
#include "foundation/IniFile.h"
#include "foundation/LogonEntry.h"
#include "foundation/Messages.h"
#include "foundation/Paths.h"
#include "foundation/Settings.h"
#include "foundation/Shell.h"
#include "tests/support/AppFolderTest.h"
#include "tests/support/MachineWide.h"
#include "tests/support/TestSupport.h"

namespace {

std::wstring CharUpperCopy(std::wstring text) {
    CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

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
    EXPECT_TRUE(s.MicroBreaks);
    EXPECT_EQ(s.MicroInterval, 20);
    EXPECT_EQ(s.MicroLength, 20);
    EXPECT_FALSE(s.MicroSound);
    EXPECT_TRUE(s.HoldForMeetings);
    EXPECT_FALSE(s.WorkHours);
    EXPECT_EQ(s.WorkDays, 31);
    EXPECT_EQ(s.WorkStart, L"08:00");
    EXPECT_EQ(s.WorkEnd, L"18:00");
    EXPECT_EQ(s.LastUpdate, 0);
    EXPECT_FALSE(test::PathExists(path));

    TTarvelSettings d;
    d.LastUpdate = 42;
    SetDefaultSettings(d);
    EXPECT_EQ(d.LastUpdate, 42);
    d.LastUpdate = 0;
    EXPECT_EQ(d, s);
}

// A file that holds other keys only reads as no file at all does, but for the short
// breaks: an upgrade keeps them off. Calls hold the rest after an upgrade too.
TEST_F(SettingsFile, AFileWrittenBeforeEveryKeyGivesTodaysDefaultsButShortBreaksOff) {
    TTarvelSettings none;
    LoadSettings(none);
    ASSERT_TRUE(none.MicroBreaks);
    Write("[Settings]\r\nSomeLaterKey=1\r\n");
    TTarvelSettings old;
    LoadSettings(old);
    EXPECT_FALSE(old.MicroBreaks);
    EXPECT_TRUE(old.HoldForMeetings);
    old.MicroBreaks = true;
    EXPECT_EQ(old, none);
}

// The file an earlier release wrote on exit, the Updater's date of its first check
// alone, and what the first save makes of each.
TEST_F(SettingsFile, ShortBreaksStayOffAfterAnUpgradeAndComeWithANewInstallation) {
    const struct {
        const char* name;
        const char* file;
        bool on;
    } cases[] = {
        {"earlier release",
         "[Settings]\r\nAlertMethod=3\r\nAutoRun=1\r\nAutoUpdate=1\r\nCanInterrupt=1\r\n"
         "Language=English - 1033\r\nMusicFile=Canon in D.mid\r\nPlayMethod=1\r\n"
         "RestPeriod=10\r\nScreenSaver=x.scr\r\nSSMethod=0\r\nWorkPeriod=50\r\n"
         "AwayCountsAsRest=1\r\nHoldForPresentations=1\r\n",
         false},
        {"first check only", "[Update]\r\nLastUpdate=01/02/2020 10:11:12\r\n", true},
        {"empty settings section", "[Settings]\r\n[Update]\r\nLastUpdate=0\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.file);
        TTarvelSettings s;
        LoadSettings(s);
        EXPECT_EQ(s.MicroBreaks, c.on);
        // Calls hold the rest either way; working hours wait for the user.
        EXPECT_TRUE(s.HoldForMeetings);
        EXPECT_FALSE(s.WorkHours);
        EXPECT_EQ(s.WorkDays, 31);
        EXPECT_EQ(s.WorkStart, L"08:00");
        EXPECT_EQ(s.WorkEnd, L"18:00");
        SaveSettings(s);
        const std::string written = Read();
        EXPECT_NE(written.find(c.on ? "MicroBreaks=1\r\n" : "MicroBreaks=0\r\n"), std::string::npos)
            << written;
        TTarvelSettings back;
        LoadSettings(back);
        EXPECT_EQ(back.MicroBreaks, c.on);
        EXPECT_EQ(back, s);
    }
}

// Rows of every kind whose two defaults differ, so that each case shows which one
// a value took.
std::wstring FreshText() { return L"fresh"; }
std::wstring BeforeText() { return L"before"; }
const SettingRow kRowsOfEveryKind[] = {
    {L"Number", IntegerSetting{&TTarvelSettings::WorkPeriod, 7, 8, SettingRange{1, 9}}, true},
    {L"Flag", BoolSetting{&TTarvelSettings::AutoRun, true, false}, false},
    {L"Text", TextSetting{&TTarvelSettings::Language, FreshText, BeforeText, false}, false},
    {L"Blank", TextSetting{&TTarvelSettings::ScreenSaver, FreshText, BeforeText, true}, false},
};

TEST_F(SettingsFile, EachRowTakesTheDefaultOfItsFileOrItsValue) {
    const struct {
        const char* name;
        const char* file;  // nullptr: no settings file
        int number;
        bool flag;
        const wchar_t* text;
        const wchar_t* blank;
    } cases[] = {
        {"new: no file", nullptr, 7, true, L"fresh", L"fresh"},
        {"new: the Updater's sections only",
         "[UpdateCatalogue]\r\nSerial=5\r\n[Update]\r\nLastUpdate=01/02/2020\r\n", 7, true,
         L"fresh", L"fresh"},
        {"new: an empty [Settings]", "[Settings]\r\n[Update]\r\nLastUpdate=01/02/2020\r\n", 7, true,
         L"fresh", L"fresh"},
        {"old: another key only", "[Settings]\r\nOther=1\r\n", 8, false, L"before", L"before"},
        {"old: an empty value", "[Settings]\r\nNumber=\r\nFlag=\r\nText=\r\nBlank=\r\n", 8, false,
         L"", L"before"},
        {"values", "[Settings]\r\nNumber=3\r\nFlag=1\r\nText=mine\r\nBlank=his\r\n", 3, true,
         L"mine", L"his"},
        {"out of range, passed on (zero)", "[Settings]\r\nNumber=0\r\n", 0, false, L"before",
         L"before"},
        {"out of range, passed on (negative)", "[Settings]\r\nNumber=-5\r\nFlag=0\r\n", -5, false,
         L"before", L"before"},
        {"out of range, passed on (above)", "[Settings]\r\nNumber=1441\r\n", 1441, false, L"before",
         L"before"},
        {"bad type", "[Settings]\r\nNumber=abc\r\nFlag=yes\r\nText=  \r\nBlank=  \r\n", 8, false,
         L"", L"before"},
    };
    for (const auto& c : cases) {
        DeleteFileW(path.c_str());
        if (c.file) Write(c.file);
        TTarvelSettings s;
        LoadSettingRows(kRowsOfEveryKind, IniFile(path), s);
        EXPECT_EQ(s.WorkPeriod, c.number) << c.name;
        EXPECT_EQ(s.AutoRun, c.flag) << c.name;
        EXPECT_EQ(s.Language, c.text) << c.name;
        EXPECT_EQ(s.ScreenSaver, c.blank) << c.name;
    }
    // Default (the options dialog's button) is a new installation's.
    Write("[Settings]\r\nNumber=3\r\n");
    TTarvelSettings d;
    SetDefaultRows(kRowsOfEveryKind, d);
    EXPECT_EQ(d.WorkPeriod, 7);
    EXPECT_TRUE(d.AutoRun);
    EXPECT_EQ(d.Language, L"fresh");
    EXPECT_EQ(d.ScreenSaver, L"fresh");
}

TEST(SettingsTable, EveryDefaultLiesInItsRowsRangeAndEveryKeyIsOnce) {
    std::set<std::wstring> keys;
    int ranged = 0;
    for (const SettingRow& row : SettingsTable()) {
        EXPECT_TRUE(keys.insert(row.key).second) << test::Narrow(row.key);
        const auto* number = std::get_if<IntegerSetting>(&row.value);
        if (!number || !number->range) continue;
        ++ranged;
        const SettingRange r = *number->range;
        EXPECT_LE(r.min, r.max) << test::Narrow(row.key);
        EXPECT_TRUE(r.Holds(number->fresh)) << test::Narrow(row.key) << " " << number->fresh;
        EXPECT_TRUE(r.Holds(number->before)) << test::Narrow(row.key) << " " << number->before;
    }
    // The periods, the three methods, the short breaks' two counts and the working days
    // have one.
    EXPECT_EQ(ranged, 8);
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
    std::string junk = std::string("\x01\x00\x80[Settings\r\n", 14) +
                       "[Settings]\r\nWorkPeriod=12\r\nWorkPeriod=13\r\n";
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

TEST_F(SettingsFile, SaveWritesEighteenKeysInOrderAndKeepsLastUpdate) {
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
    s.MicroInterval = 45;
    s.MicroSound = true;
    s.HoldForMeetings = false;
    s.WorkHours = true;
    s.WorkDays = 96;
    s.WorkEnd = L"02:30";
    SaveSettings(s);
    const std::string text = Read();
    EXPECT_NE(text.find("[Update]\r\nLastUpdate=01/02/2020 10:11:12\r\n"), std::string::npos)
        << text;
    EXPECT_NE(
        text.find("[Settings]\r\nAlertMethod=2\r\nAutoRun=0\r\nAutoUpdate=1\r\n"
                  "CanInterrupt=0\r\nLanguage=English - 1033\r\nMusicFile=\r\nPlayMethod=1\r\n"
                  "RestPeriod=10\r\nScreenSaver=C:\\windows\\system32\\x.scr\r\nSSMethod=0\r\n"
                  "WorkPeriod=1440\r\nAwayCountsAsRest=1\r\nHoldForPresentations=0\r\n"
                  "MicroBreaks=1\r\nMicroInterval=45\r\nMicroLength=20\r\nMicroSound=1\r\n"
                  "HoldForMeetings=0\r\nWorkHours=1\r\nWorkDays=96\r\nWorkStart=08:00\r\n"
                  "WorkEnd=02:30\r\n"),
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

// An installation for the whole machine starts through the machine's Run key: the
// user's own value is never written, and one that starts this program goes.
TEST_F(SettingsFile, MachineWideWritesNoRunValueAndRemovesOurs) {
    std::wstring data;
    WriteRunValue(true);  // per user, as before: the value is written
    ASSERT_TRUE(RunValue(data));
    const test::MachineWideScope scope;
    WriteRunValue(true);
    EXPECT_FALSE(RunValue(data)) << "the value that starts this program stays";
    WriteRunValue(true);
    EXPECT_FALSE(RunValue(data));
    // Another program of the same file name keeps its value.
    struct Case {
        const char* name;
        std::wstring data;
        bool removed;
    };
    const std::wstring exe = GetExeFileName();
    const Case cases[] = {
        {"quoted, with an argument", L"\"" + exe + L"\" /minimized", true},
        {"unquoted, other letter case", CharUpperCopy(exe), true},
        {"another folder's program", L"\"C:\\Other\\" + RunValueName() + L"\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, RunKeyPath, RunValueName().c_str(), REG_SZ,
                                  c.data.c_str(),
                                  static_cast<DWORD>((c.data.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        WriteRunValue(false);
        EXPECT_EQ(!RunValue(data), c.removed);
        if (!c.removed) {
            EXPECT_EQ(data, c.data);
        }
    }
}

// The options show the machine's Run key for an installation for every user.
TEST_F(SettingsFile, MachineStartsAtLogonReadsTheMachinesRunKey) {
    struct RemoveAfter {
        ~RemoveAfter() {
            RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, RunKeyPath, RunValueName().c_str());
        }
    } removeAfter;
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, RunKeyPath, RunValueName().c_str());
    EXPECT_FALSE(MachineStartsAtLogon());
    const std::wstring exe = GetExeFileName();
    for (const auto& [data, starts] :
         {std::pair{L"\"" + exe + L"\"", true},
          std::pair{L"\"C:\\Other\\" + RunValueName() + L"\"", false}}) {
        ASSERT_EQ(
            RegSetKeyValueW(HKEY_LOCAL_MACHINE, RunKeyPath, RunValueName().c_str(), REG_SZ,
                            data.c_str(), static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
        EXPECT_EQ(MachineStartsAtLogon(), starts) << data;
    }
    // The user's key is no machine's.
    WriteRunValue(true);
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, RunKeyPath, RunValueName().c_str());
    EXPECT_FALSE(MachineStartsAtLogon());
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
        EXPECT_EQ(e.Message(),
                  SystemErrorMessage(L"Unable to write to " + path, ERROR_ACCESS_DENIED));
    }
    std::wstring data;
    EXPECT_FALSE(RunValue(data));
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

}  // namespace
