#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/Errors.h"
#include "foundation/IniFile.h"
#include "foundation/Paths.h"
#include "foundation/ProgramState.h"
#include "foundation/Settings.h"
#include "tests/support/AppFolderTest.h"
#include "tests/support/TestSupport.h"

namespace {

class StateFile : public test::AppFolderTest {
protected:
    void SetUp() override {
        AppFolderTest::SetUp();
        path = GetSettingsFileName();
    }
    // The text of one section, from its header to the next one.
    std::string SectionText(const std::string& header) const {
        const std::string text = test::ReadFileBytes(path);
        const size_t start = text.find(header);
        if (start == std::string::npos) return "";
        const size_t end = text.find("\r\n[", start);
        return text.substr(start, end == std::string::npos ? std::string::npos : end + 2 - start);
    }

    std::wstring path;
};

TEST_F(StateFile, TheAcceptedSerialIsADecimalNumberOrNone) {
    const struct {
        const char* file;  // nullptr: no settings file
        uint64_t serial;
    } cases[] = {
        {nullptr, 0},
        {"[Settings]\r\nWorkPeriod=5\r\n", 0},
        {"[UpdateCatalogue]\r\nSerial=17\r\n", 17},
        {"[UpdateCatalogue]\r\nSerial=9999999999999999999\r\n", 9999999999999999999ull},
        {"[UpdateCatalogue]\r\nSerial=10000000000000000000\r\n", 0},
        {"[UpdateCatalogue]\r\nSerial=0x11\r\n", 0},
        {"[UpdateCatalogue]\r\nSerial=-3\r\n", 0},
        {"[UpdateCatalogue]\r\nSerial=\r\n", 0},
        {"[Settings]\r\nSerial=17\r\n", 0},
    };
    for (const auto& c : cases) {
        DeleteFileW(path.c_str());
        if (c.file) test::WriteFileBytes(path, c.file);
        EXPECT_EQ(ProgramState::Current().AcceptedCatalogueSerial().serial, c.serial)
            << (c.file ? c.file : "no file");
    }
}

TEST_F(StateFile, TheAcceptedSerialComesWithItsKeysIdOrNone) {
    test::WriteFileBytes(path, "[UpdateCatalogue]\r\nSerial=17\r\nKey=00112233aabbccdd\r\n");
    EXPECT_EQ(ProgramState::Current().AcceptedCatalogueSerial().keyId, L"00112233aabbccdd");
    test::WriteFileBytes(path, "[UpdateCatalogue]\r\nSerial=17\r\n");
    EXPECT_EQ(ProgramState::Current().AcceptedCatalogueSerial().keyId, L"");
}

// Another key's serial, or one kept without a key, gives way to the current key's;
// within one key only a newer serial is kept.
TEST_F(StateFile, ASerialOfAnotherKeyOrOfNoneIsReplacedWhateverItsSize) {
    const struct {
        const char* before;
        uint64_t serial;
        const char* after;
    } cases[] = {
        {"Serial=5\r\nKey=00112233aabbccdd\r\n", 9, "Serial=9\r\nKey=00112233aabbccdd\r\n"},
        {"Serial=12\r\nKey=00112233aabbccdd\r\n", 9, "Serial=12\r\nKey=00112233aabbccdd\r\n"},
        {"Serial=9999999999999999999\r\nKey=ffeeddccbbaa9988\r\n", 9,
         "Serial=9\r\nKey=00112233aabbccdd\r\n"},
        {"Serial=9999999999999999999\r\n", 9, "Serial=9\r\nKey=00112233aabbccdd\r\n"},
        {"", 9, "Serial=9\r\nKey=00112233aabbccdd\r\n"},
    };
    for (const auto& c : cases) {
        test::WriteFileBytes(path, std::string("[UpdateCatalogue]\r\n") + c.before);
        ProgramState::Current().RecordAcceptedCatalogueSerial(c.serial, L"00112233aabbccdd");
        EXPECT_EQ(SectionText("[UpdateCatalogue]\r\n"),
                  std::string("[UpdateCatalogue]\r\n") + c.after)
            << c.before;
    }
}

TEST_F(StateFile, OnlyANewerSerialIsRecordedAndAtOnce) {
    const ProgramState state = ProgramState::Current();
    state.RecordAcceptedCatalogueSerial(5, L"k");
    EXPECT_EQ(ProgramState(path).AcceptedCatalogueSerial().serial, 5u)
        << "read back from the file by another reader";
    state.RecordAcceptedCatalogueSerial(3, L"k");
    EXPECT_EQ(state.AcceptedCatalogueSerial().serial, 5u);
    state.RecordAcceptedCatalogueSerial(12, L"k");
    EXPECT_EQ(state.AcceptedCatalogueSerial().serial, 12u);
}

// The options dialog loads its record when it opens and saves it on OK; the
// Updater may accept a catalogue in between.
TEST_F(StateFile, ASettingsSaveFromAnEarlierRecordKeepsTheState) {
    test::WriteFileBytes(path, "[UpdateCatalogue]\r\nSerial=4\r\n[Settings]\r\nWorkPeriod=20\r\n");
    TTarvelSettings dialog;
    LoadSettings(dialog);
    ProgramState::Current().RecordAcceptedCatalogueSerial(9, L"k");
    ASSERT_EQ(ProgramState::Current().AcceptedCatalogueSerial().serial, 9u);
    dialog.WorkPeriod = 33;
    SaveSettings(dialog);
    TTarvelSettings back;
    LoadSettings(back);
    EXPECT_EQ(back.WorkPeriod, 33) << "the save was made";
    EXPECT_EQ(ProgramState::Current().AcceptedCatalogueSerial().serial, 9u);
}

TEST_F(StateFile, AStateWriteLeavesTheSettingsAlone) {
    TTarvelSettings s;
    SetDefaultSettings(s);
    s.WorkPeriod = 33;
    SaveSettings(s);
    const std::string settings = SectionText("[Settings]\r\n");
    ASSERT_NE(settings.find("WorkPeriod=33\r\n"), std::string::npos) << settings;
    ProgramState::Current().RecordAcceptedCatalogueSerial(21, L"k");
    EXPECT_EQ(SectionText("[UpdateCatalogue]\r\n"), "[UpdateCatalogue]\r\nSerial=21\r\nKey=k\r\n");
    EXPECT_EQ(SectionText("[Settings]\r\n"), settings);

    // Into a file of no settings, the state alone leaves it a new installation's.
    DeleteFileW(path.c_str());
    ProgramState::Current().RecordAcceptedCatalogueSerial(22, L"k");
    ASSERT_EQ(ProgramState::Current().AcceptedCatalogueSerial().serial, 22u);
    EXPECT_EQ(SectionText("[Settings]\r\n"), "");
    EXPECT_TRUE(IniFile(path).ReadSectionKeys(SectionSettings).empty());
}

TEST_F(StateFile, AFailedWriteSaysWhereAndWhy) {
    // Root ignores read-only bits: a folder in the file's place makes writes fail.
    CreateDirectoryW(path.c_str(), nullptr);
    try {
        ProgramState::Current().RecordAcceptedCatalogueSerial(3, L"k");
        FAIL() << "no error";
    } catch (const TarvelError& e) {
        EXPECT_EQ(e.Message(),
                  L"Unable to write to " + path + L". " + SystemErrorText(ERROR_ACCESS_DENIED));
    }
}

TEST_F(StateFile, ThePauseIsATimeOrResumeOrNone) {
    using Kind = ProgramState::KeptPause::Kind;
    const struct {
        const char* file;  // nullptr: no settings file
        ProgramState::KeptPause pause;
    } cases[] = {
        {nullptr, {}},
        {"[Settings]\r\nWorkPeriod=5\r\n", {}},
        {"[Pause]\r\nUntil=133800000000000000\r\n", {Kind::Until, 133800000000000000ull}},
        {"[Pause]\r\nUntil=Resume\r\n", {Kind::UntilResumed, 0}},
        {"[pause]\r\nuntil= Resume \r\n", {Kind::UntilResumed, 0}},
        {"[Pause]\r\nUntil=resumed\r\n", {}},
        {"[Pause]\r\nUntil=\r\n", {}},
        {"[Pause]\r\nUntil=0\r\n", {}},
        {"[Pause]\r\nUntil=-5\r\n", {}},
        {"[Pause]\r\nUntil=1e17\r\n", {}},
        {"[Pause]\r\nUntil=10000000000000000000\r\n", {}},
        {"[Settings]\r\nUntil=133800000000000000\r\n", {}},
    };
    for (const auto& c : cases) {
        DeleteFileW(path.c_str());
        if (c.file) test::WriteFileBytes(path, c.file);
        EXPECT_EQ(ProgramState::Current().Pause(), c.pause) << (c.file ? c.file : "no file");
    }
}

TEST_F(StateFile, APauseIsWrittenAtOnceInItsOwnSection) {
    using Kind = ProgramState::KeptPause::Kind;
    const struct {
        ProgramState::KeptPause pause;
        const char* section;
    } cases[] = {
        {{Kind::Until, 133800000000000000ull}, "[Pause]\r\nUntil=133800000000000000\r\n"},
        {{Kind::UntilResumed, 0}, "[Pause]\r\nUntil=Resume\r\n"},
        {{}, "[Pause]\r\nUntil=\r\n"},
    };
    for (const auto& c : cases) {
        ProgramState::Current().RecordPause(c.pause);
        EXPECT_EQ(SectionText("[Pause]\r\n"), c.section);
        EXPECT_EQ(ProgramState(path).Pause(), c.pause) << "read back by another reader";
    }
}

// The options dialog saves a record read before the pause began.
TEST_F(StateFile, ASettingsSaveKeepsThePauseAndThePauseTheSettings) {
    using Kind = ProgramState::KeptPause::Kind;
    TTarvelSettings dialog;
    LoadSettings(dialog);
    ProgramState::Current().RecordPause({Kind::Until, 133800000000000000ull});
    dialog.WorkPeriod = 33;
    SaveSettings(dialog);
    const std::string settings = SectionText("[Settings]\r\n");
    ASSERT_NE(settings.find("WorkPeriod=33\r\n"), std::string::npos) << "the save was made";
    EXPECT_EQ(ProgramState::Current().Pause().untilUtc, 133800000000000000ull);
    ProgramState::Current().RecordPause({Kind::UntilResumed, 0});
    EXPECT_EQ(SectionText("[Settings]\r\n"), settings);
}

TEST_F(StateFile, AFailedPauseWriteSaysWhereAndWhy) {
    CreateDirectoryW(path.c_str(), nullptr);
    try {
        ProgramState::Current().RecordPause({ProgramState::KeptPause::Kind::UntilResumed, 0});
        FAIL() << "no error";
    } catch (const TarvelError& e) {
        EXPECT_EQ(e.Message(),
                  L"Unable to write to " + path + L". " + SystemErrorText(ERROR_ACCESS_DENIED));
    }
    EXPECT_EQ(ProgramState::Current().Pause(), ProgramState::KeptPause{});
}

}  // namespace
