#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include <string>
#include <vector>

#include "foundation/Paths.h"
#include "foundation/Settings.h"
#include "tests/support/AppFolderTest.h"
#include "tests/support/DebugLines.h"
#include "tests/support/Registry.h"
#include "tests/support/TestSupport.h"

namespace {

using test::DwordBytes;
using test::TextBytes;

// A settings file in a temporary installation folder and two policy keys of the
// test's own in place of the machine's and the user's.
class Policies : public test::AppFolderTest {
protected:
    void SetUp() override {
        AppFolderTest::SetUp();
        WriteLanguage(L"English - 1033", "[Messages]\r\n");
        WriteLanguage(L"German - 1031", "[Messages]\r\n");
        SetPolicyKeys(
            PolicyKeys{HKEY_CURRENT_USER, machine.Path(), HKEY_CURRENT_USER, user.Path()});
        test::WriteFileBytes(GetSettingsFileName(),
                             "[Settings]\r\nWorkPeriod=50\r\nRestPeriod=10\r\nAutoRun=1\r\n"
                             "Language=English - 1033\r\nWorkStart=08:00\r\nMusicFile=a.mid\r\n");
    }
    void TearDown() override {
        SetPolicyKeys(std::nullopt);
        AppFolderTest::TearDown();
    }
    static void Put(const test::TestKey& key, const wchar_t* name, DWORD type,
                    const std::vector<BYTE>& bytes) {
        test::WriteRegistryValue(key.get(), L"", name, type, bytes);
    }
    static void Remove(const test::TestKey& key, const wchar_t* name) {
        ASSERT_EQ(RegDeleteValueW(key.get(), name), ERROR_SUCCESS);
    }
    static TTarvelSettings Loaded() {
        TTarvelSettings s;
        LoadSettings(s);
        return s;
    }

    const std::wstring base = test::UniqueTestKeyPath();
    test::TestKey machine{HKEY_CURRENT_USER, base + L"\\Machine"};
    test::TestKey user{HKEY_CURRENT_USER, base + L"\\User"};
};

TEST_F(Policies, EachFixableRowTakesItsPolicyAndNoOtherRowDoes) {
    struct Case {
        const wchar_t* key;
        DWORD type;
        std::vector<BYTE> bytes;
        SettingValue value;
    };
    const Case cases[] = {
        {L"AlertMethod", REG_DWORD, DwordBytes(1), 1},
        {L"AutoRun", REG_DWORD, DwordBytes(0), false},
        {L"AutoUpdate", REG_DWORD, DwordBytes(0), false},
        {L"CanInterrupt", REG_DWORD, DwordBytes(0), false},
        {L"Language", REG_SZ, TextBytes(L"German - 1031"), std::wstring(L"German - 1031")},
        {L"RestPeriod", REG_DWORD, DwordBytes(3), 3},
        {L"WorkPeriod", REG_DWORD, DwordBytes(1), 1},
        {L"AwayCountsAsRest", REG_DWORD, DwordBytes(0), false},
        {L"HoldForPresentations", REG_DWORD, DwordBytes(0), false},
        {L"MicroBreaks", REG_DWORD, DwordBytes(1), true},
        {L"MicroInterval", REG_DWORD, DwordBytes(30), 30},
        {L"MicroLength", REG_DWORD, DwordBytes(600), 600},
        {L"MicroSound", REG_DWORD, DwordBytes(1), true},
        {L"HoldForMeetings", REG_DWORD, DwordBytes(0), false},
        {L"WorkHours", REG_DWORD, DwordBytes(1), true},
        {L"WorkDays", REG_DWORD, DwordBytes(127), 127},
        {L"WorkStart", REG_SZ, TextBytes(L"07:30"), std::wstring(L"07:30")},
        {L"WorkEnd", REG_SZ, TextBytes(L"23:15"), std::wstring(L"23:15")},
        {L"KeepRecord", REG_DWORD, DwordBytes(0), false},
    };
    const auto valueOf = [](const TTarvelSettings& s, const wchar_t* key) {
        for (const SettingRow& row : SettingsTable())
            if (std::wstring(row.key) == key)
                return std::visit([&](const auto& v) -> SettingValue { return s.*v.member; },
                                  row.value);
        ADD_FAILURE() << "no row " << test::Narrow(key);
        return SettingValue{};
    };
    size_t fixable = 0;
    for (const SettingRow& row : SettingsTable()) fixable += row.policyMayFix;
    EXPECT_EQ(std::size(cases), fixable);

    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.key));
        const TTarvelSettings before = Loaded();
        EXPECT_NE(valueOf(before, c.key), c.value);
        EXPECT_FALSE(before.Fixed(c.key));
        Put(user, c.key, c.type, c.bytes);
        const TTarvelSettings fixed = Loaded();
        EXPECT_EQ(valueOf(fixed, c.key), c.value);
        ASSERT_TRUE(fixed.Fixed(c.key));
        EXPECT_EQ(fixed.PolicyFixed.at(c.key), valueOf(before, c.key));
        EXPECT_EQ(fixed.PolicyFixed.size(), 1u);
        Remove(user, c.key);
    }

    // The music, the screen saver and their methods are the user's machine's own.
    Put(machine, L"MusicFile", REG_SZ, TextBytes(L"b.mid"));
    Put(machine, L"PlayMethod", REG_DWORD, DwordBytes(0));
    const TTarvelSettings own = Loaded();
    EXPECT_EQ(own.MusicFile, L"a.mid");
    EXPECT_TRUE(own.PolicyFixed.empty());
}

TEST_F(Policies, TheMachinesPolicyWinsOverTheUsers) {
    Put(user, L"WorkPeriod", REG_DWORD, DwordBytes(7));
    EXPECT_EQ(Loaded().WorkPeriod, 7);
    Put(machine, L"WorkPeriod", REG_DWORD, DwordBytes(3));
    EXPECT_EQ(Loaded().WorkPeriod, 3);
    Remove(machine, L"WorkPeriod");
    EXPECT_EQ(Loaded().WorkPeriod, 7);
    Remove(user, L"WorkPeriod");
    const TTarvelSettings own = Loaded();
    EXPECT_EQ(own.WorkPeriod, 50);
    EXPECT_FALSE(own.Fixed(L"WorkPeriod"));
}

TEST_F(Policies, ABadValueIsIgnoredAndTheUsersPolicyThenHolds) {
    struct Case {
        const char* what;
        const wchar_t* key;
        DWORD goodType;
        std::vector<BYTE> good;
        DWORD type;
        std::vector<BYTE> bad;
    };
    const Case cases[] = {
        {"text for a number", L"WorkPeriod", REG_DWORD, DwordBytes(5), REG_SZ, TextBytes(L"5")},
        {"below the range", L"WorkPeriod", REG_DWORD, DwordBytes(5), REG_DWORD, DwordBytes(0)},
        {"above the range", L"WorkPeriod", REG_DWORD, DwordBytes(5), REG_DWORD, DwordBytes(1441)},
        {"negative", L"RestPeriod", REG_DWORD, DwordBytes(5), REG_DWORD, DwordBytes(0xFFFFFFFF)},
        {"eight bytes", L"RestPeriod", REG_DWORD, DwordBytes(5), REG_QWORD, test::QwordBytes(5)},
        {"two bytes", L"RestPeriod", REG_DWORD, DwordBytes(5), REG_DWORD, {5, 0}},
        {"no method", L"AlertMethod", REG_DWORD, DwordBytes(0), REG_DWORD, DwordBytes(4)},
        {"a switch of 2", L"AutoRun", REG_DWORD, DwordBytes(0), REG_DWORD, DwordBytes(2)},
        {"no time", L"WorkStart", REG_SZ, TextBytes(L"06:00"), REG_SZ, TextBytes(L"25:00")},
        {"empty time", L"WorkStart", REG_SZ, TextBytes(L"06:00"), REG_SZ, TextBytes(L"")},
        {"a number for a time", L"WorkStart", REG_SZ, TextBytes(L"06:00"), REG_DWORD,
         DwordBytes(6)},
        {"expandable text", L"WorkStart", REG_SZ, TextBytes(L"06:00"), REG_EXPAND_SZ,
         TextBytes(L"07:00")},
        {"no language", L"Language", REG_SZ, TextBytes(L"German - 1031"), REG_SZ,
         TextBytes(L"Klingon - 1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string line = "ignored machine policy " + test::Narrow(c.key) + ":";
        const auto traced = [&](const test::DebugLines& debug) {
            return std::count_if(debug.lines.begin(), debug.lines.end(), [&](const std::string& l) {
                return l.find(line) != std::string::npos;
            });
        };
        // The same key takes a good value from the machine, with no line...
        Put(machine, c.key, c.goodType, c.good);
        {
            test::DebugLines debug;
            ASSERT_TRUE(debug.Listening());
            EXPECT_TRUE(Loaded().Fixed(c.key));
            EXPECT_EQ(traced(debug), 0);
        }
        // ...but a bad one is as if there were none, with one line: the file's value
        // holds...
        Put(machine, c.key, c.type, c.bad);
        {
            test::DebugLines debug;
            EXPECT_FALSE(Loaded().Fixed(c.key));
            EXPECT_EQ(traced(debug), 1);
        }
        // ...or the user's policy, when there is a good one.
        Put(user, c.key, c.goodType, c.good);
        EXPECT_TRUE(Loaded().Fixed(c.key));
        Remove(user, c.key);
        Remove(machine, c.key);
    }
    EXPECT_EQ(Loaded().PolicyFixed.size(), 0u);
}

TEST_F(Policies, SavingKeepsTheUsersOwnValueOfAFixedKey) {
    Put(machine, L"WorkPeriod", REG_DWORD, DwordBytes(1));
    Put(user, L"Language", REG_SZ, TextBytes(L"German - 1031"));
    TTarvelSettings s = Loaded();
    ASSERT_EQ(s.WorkPeriod, 1);
    ASSERT_EQ(s.Language, L"German - 1031");
    s.RestPeriod = 12;
    SaveSettings(s);
    const std::string text = test::ReadFileBytes(GetSettingsFileName());
    EXPECT_NE(text.find("WorkPeriod=50\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Language=English - 1033\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("RestPeriod=12\r\n"), std::string::npos) << text;

    // With the policies gone the user's values return, the saved change with them.
    Remove(machine, L"WorkPeriod");
    Remove(user, L"Language");
    const TTarvelSettings own = Loaded();
    EXPECT_EQ(own.WorkPeriod, 50);
    EXPECT_EQ(own.Language, L"English - 1033");
    EXPECT_EQ(own.RestPeriod, 12);
}

TEST_F(Policies, DefaultsKeepWhatAPolicyFixed) {
    Put(machine, L"WorkPeriod", REG_DWORD, DwordBytes(1));
    const TTarvelSettings loaded = Loaded();
    TTarvelSettings defaults;
    SetDefaultSettings(defaults);
    defaults.RestPeriod = 11;
    KeepFixedRows(loaded, defaults);
    EXPECT_EQ(defaults.WorkPeriod, 1);
    EXPECT_EQ(defaults.RestPeriod, 11);
    EXPECT_EQ(defaults.PolicyFixed, loaded.PolicyFixed);
}

}  // namespace
