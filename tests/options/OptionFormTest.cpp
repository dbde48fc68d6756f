// The options dialog on a real hidden form in a temporary installation folder:
// what it reads from the settings file, what OK writes, the bottom-bar commands
// and the Music and Screen saver pages' handlers.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/Errors.h"
#include "base/Text.h"
#include "foundation/Dates.h"
#include "foundation/FileSystem.h"
#include "foundation/Messages.h"
#include "foundation/Paths.h"
#include "foundation/Settings.h"
#include "options/FormOption.h"
#include "options/OptionPage.h"
#include "options/SSThread.h"
#include "options/WorkingDayPage.h"
#include "foundation/LogonEntry.h"
#include "tests/support/AppFolderTest.h"
#include "tests/support/Fit.h"
#include "tests/support/MachineWide.h"
#include "tests/support/Registry.h"
#include "tests/support/TestSupport.h"
#include "ui/Application.h"

namespace {

using test::Narrow;

std::wstring NoScreenSaver() { return L""; }

// What the short breaks' switch governs.
std::vector<const Control*> ShortBreakLines(const ShortBreaksPage& p) {
    return {&p.LMicroIntervalPrefix, &p.SEMicroInterval, &p.LMicroIntervalSuffix,
            &p.LMicroLengthPrefix,   &p.SEMicroLength,   &p.LMicroLengthSuffix,
            &p.CBMicroSound};
}

// What the working hours' switch governs.
std::vector<const Control*> WorkHoursLines(const WorkingDayPage& p) {
    std::vector<const Control*> lines(std::begin(p.Days), std::end(p.Days));
    lines.insert(lines.end(), {&p.LWorkStart, &p.TEWorkStart, &p.LWorkEnd, &p.TEWorkEnd});
    return lines;
}

// Answers the dialogs this process shows, as a user would: the file-open dialog
// gets a file name typed and Open pressed, a message box the answer given (OK
// where it has one), and each box's contents are remembered.
class DialogDriver {
public:
    explicit DialogDriver(int answer = IDNO) : answer_(answer) {
        thread_ = std::thread([this] { Run(); });
    }
    ~DialogDriver() {
        stop_ = true;
        thread_.join();
    }
    void ChooseFile(const std::wstring& path) {
        std::lock_guard<std::mutex> guard(lock_);
        file_ = path;
    }
    std::vector<test::MessageBoxContents> Boxes() const {
        std::lock_guard<std::mutex> guard(lock_);
        return boxes_;
    }
    int FileDialogs() const { return fileDialogs_; }

private:
    void Run() {
        while (!stop_) {
            for (HWND w : test::FindTopWindows(L"#32770", L"", GetCurrentProcessId())) {
                if (!IsWindowVisible(w)) continue;
                if (GetDlgItem(w, 0x47C) || GetDlgItem(w, 0x480)) {
                    std::wstring file;
                    {
                        std::lock_guard<std::mutex> guard(lock_);
                        file = file_;
                    }
                    ++fileDialogs_;
                    if (file.empty()) {
                        PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
                    } else {
                        // Explorer-style dialogs take the typed name through this message.
                        SendMessageW(w, CDM_SETCONTROLTEXT, 0x47C,
                                     reinterpret_cast<LPARAM>(file.c_str()));
                        SendMessageW(w, CDM_SETCONTROLTEXT, 0x480,
                                     reinterpret_cast<LPARAM>(file.c_str()));
                        PostMessageW(w, WM_COMMAND, IDOK, 0);
                    }
                } else {
                    test::MessageBoxContents box = test::ReadMessageBox(w);
                    const bool hasOk = box.buttons.size() == 1 && box.buttons[0] == IDOK;
                    {
                        std::lock_guard<std::mutex> guard(lock_);
                        boxes_.push_back(box);
                    }
                    PostMessageW(w, WM_COMMAND, hasOk ? IDOK : answer_, 0);
                }
                for (int i = 0; i < 150 && IsWindow(w) && IsWindowVisible(w); ++i) Sleep(20);
            }
            Sleep(20);
        }
    }

    int answer_;
    std::atomic<bool> stop_{false};
    std::atomic<int> fileDialogs_{0};
    mutable std::mutex lock_;
    std::wstring file_;
    std::vector<test::MessageBoxContents> boxes_;
    std::thread thread_;
};

class OptionFormTest : public test::AppFolderTest {
protected:
    void SetUp() override {
        AppFolderTest::SetUp();
        test::CreateFolders(dir / L"Music\\Info\\");
        SetScreenSaverLookup(NoScreenSaver);
        texts = Texts{};
    }
    void TearDown() override {
        form.reset();
        for (const auto& saver : savers) DeleteFileW(saver.c_str());
        SetScreenSaverLookup(nullptr);
        AppFolderTest::TearDown();
    }
    void WriteSettings(const std::string& lines) {
        test::WriteFileBytes(GetSettingsFileName(), "[Settings]\r\n" + lines);
    }
    std::wstring Saved(const wchar_t* key) const {
        wchar_t value[1024] = L"";
        GetPrivateProfileStringW(L"Settings", key, L"<missing>", value, 1024,
                                 GetSettingsFileName().c_str());
        return value;
    }
    TOptionForm& Open() {
        form = std::make_unique<TOptionForm>(texts);
        form->Create();
        return *form;
    }
    // A playable piece in the music folder (or elsewhere).
    std::wstring AddWave(const std::wstring& path, double seconds = 2.0) {
        test::WriteFileBytes(path, test::WavTone(seconds));
        return path;
    }
    // The stand-in screen saver copied into the system's screen-saver folder.
    std::wstring InstallSaver(const std::wstring& name) {
        const std::wstring path = GetScreenSaverDir() + name;
        const std::wstring fake = ExtractFilePath(GetExeFileName()) + L"FakeSaver.exe";
        EXPECT_TRUE(CopyFileW(fake.c_str(), path.c_str(), FALSE)) << Narrow(path);
        savers.push_back(path);
        return path;
    }

    // Where the shipped language files are: the source tree, as ctest names it.
    static std::wstring ShippedLanguageDir() {
        return test::UnixToWindowsPath(test::EnvVar(L"TARVEL_SOURCE")) + L"\\data\\Language\\";
    }

    Texts texts;  // the program's, which the dialog switches
    std::unique_ptr<TOptionForm> form;
    std::vector<std::wstring> savers;
};

// ---- Settings into the controls and back ---------------------------------------------

// An administrator's policy (under a key of the test's own) fixes what the dialog
// shows: the key's control is disabled, no switch frees it, Default leaves it, and
// OK keeps the user's own value in the file.
TEST_F(OptionFormTest, APolicyFixesItsControlsAgainstSwitchesDefaultAndOk) {
    const test::TestPolicyKey machine;
    WriteSettings(
        "WorkPeriod=50\r\nRestPeriod=20\r\nMicroBreaks=1\r\nMicroInterval=45\r\n"
        "MicroLength=90\r\nWorkHours=1\r\nWorkDays=31\r\n");
    const auto enabled = [](const Control& c) {
        EXPECT_EQ(c.Enabled(), IsWindowEnabled(c.Handle()) != FALSE);
        return c.Enabled();
    };
    {
        // Without the policy each control is the user's.
        TOptionForm& f = Open();
        EXPECT_TRUE(enabled(f.General.SEWorkPeriod));
        EXPECT_TRUE(enabled(f.ShortBreaks.SEMicroInterval));
        EXPECT_TRUE(enabled(*f.WorkingDay.Days[0]));
        EXPECT_FALSE(GetWindowLongW(f.General.LGeneralPolicy.Handle(), GWL_STYLE) & WS_VISIBLE);
        form.reset();
    }
    const auto put = [&](const wchar_t* name, DWORD value) {
        test::WriteRegistryValue(machine.get(), L"", name, REG_DWORD, test::DwordBytes(value));
    };
    put(L"WorkPeriod", 7);
    put(L"MicroInterval", 30);
    put(L"WorkDays", 127);
    TOptionForm& f = Open();
    EXPECT_EQ(f.General.SEWorkPeriod.Value(), 7);
    EXPECT_FALSE(enabled(f.General.SEWorkPeriod));
    EXPECT_TRUE(enabled(f.General.SERestPeriod));
    EXPECT_FALSE(enabled(f.ShortBreaks.SEMicroInterval));
    EXPECT_TRUE(enabled(f.ShortBreaks.SEMicroLength));
    for (const CheckBox* day : f.WorkingDay.Days) EXPECT_FALSE(enabled(*day));
    EXPECT_TRUE(enabled(f.WorkingDay.TEWorkStart));
    // A page with a fixed control says who fixed it; the Language page has none.
    const auto noteShown = [&](const Label& note) {
        EXPECT_EQ(note.Caption(), L"Greyed settings are set by your organisation.");
        const bool shown = (GetWindowLongW(note.Handle(), GWL_STYLE) & WS_VISIBLE) != 0;
        EXPECT_EQ(note.Visible(), shown);
        return shown;
    };
    PageControl& pages = f.PageControl;
    pages.SetActivePage(&f.General.Sheet);
    EXPECT_TRUE(noteShown(f.General.LGeneralPolicy));
    pages.SetActivePage(&f.ShortBreaks.Sheet);
    EXPECT_TRUE(noteShown(f.ShortBreaks.LBreaksPolicy));
    pages.SetActivePage(&f.WorkingDay.Sheet);
    EXPECT_TRUE(noteShown(f.WorkingDay.LHoursPolicy));
    pages.SetActivePage(&f.Language.Sheet);
    EXPECT_FALSE(noteShown(f.Language.LLanguagePolicy));
    // The switches free their lines, but not the fixed ones.
    ShortBreaksPage& breaks = f.ShortBreaks;
    SendMessageW(breaks.CBMicroBreaks.Handle(), BM_CLICK, 0, 0);
    EXPECT_FALSE(enabled(breaks.SEMicroLength));
    SendMessageW(breaks.CBMicroBreaks.Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(enabled(breaks.SEMicroLength));
    EXPECT_FALSE(enabled(breaks.SEMicroInterval));
    SendMessageW(f.WorkingDay.CBWorkHours.Handle(), BM_CLICK, 0, 0);
    SendMessageW(f.WorkingDay.CBWorkHours.Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(enabled(f.WorkingDay.TEWorkStart));
    EXPECT_FALSE(enabled(*f.WorkingDay.Days[6]));
    {
        DialogDriver yes(IDYES);
        f.ActionRestoreDefaultExecute();
        ASSERT_EQ(yes.Boxes().size(), 1u);
    }
    // Default gives the free controls their defaults and leaves the fixed ones.
    EXPECT_EQ(f.General.SERestPeriod.Value(), 10);
    EXPECT_EQ(f.ShortBreaks.SEMicroLength.Value(), 20);
    EXPECT_EQ(f.General.SEWorkPeriod.Value(), 7);
    EXPECT_FALSE(enabled(f.General.SEWorkPeriod));
    EXPECT_EQ(f.ShortBreaks.SEMicroInterval.Value(), 30);
    EXPECT_FALSE(enabled(f.ShortBreaks.SEMicroInterval));
    EXPECT_EQ(f.WorkingDay.DaysChecked(), 127);
    f.ActionOKExecute();
    EXPECT_EQ(Saved(L"WorkPeriod"), L"50");
    EXPECT_EQ(Saved(L"MicroInterval"), L"45");
    EXPECT_EQ(Saved(L"WorkDays"), L"31");
    EXPECT_EQ(Saved(L"RestPeriod"), L"10");
}

// Tarvel's own screen saver lies in the installation folder, where a per-user setup
// puts it: it is listed beside the system's, once per name, and the setting keeps
// the full path of the one chosen.
TEST_F(OptionFormTest, TheInstallationsScreenSaversAreListedAndSavedWithTheirFolder) {
    InstallSaver(L"TarvelTestSystem.scr");
    InstallSaver(L"TarvelTestBoth.scr");
    const std::wstring fake = ExtractFilePath(GetExeFileName()) + L"FakeSaver.exe";
    for (const wchar_t* name : {L"TarvelTestOwn.scr", L"TarvelTestBoth.scr"})
        ASSERT_TRUE(CopyFileW(fake.c_str(), (dir / name).c_str(), FALSE));
    struct Case {
        const wchar_t* chosen;
        std::wstring saved;
    };
    const Case cases[] = {
        {L"TarvelTestOwn.scr", dir / L"TarvelTestOwn.scr"},
        {L"TarvelTestBoth.scr", dir / L"TarvelTestBoth.scr"},
        {L"TarvelTestSystem.scr", GetScreenSaverDir() + L"TarvelTestSystem.scr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.chosen));
        WriteSettings("");
        TOptionForm& f = Open();
        ComboBox& list = f.ScreenSaver.CBScreenSaver;
        std::vector<std::wstring> ours;
        for (const std::wstring& item : list.Items())
            if (item.rfind(L"TarvelTest", 0) == 0) ours.push_back(item);
        EXPECT_EQ(ours, (std::vector<std::wstring>{L"TarvelTestBoth.scr", L"TarvelTestOwn.scr",
                                                   L"TarvelTestSystem.scr"}));
        list.SetItemIndex(list.IndexOf(c.chosen));
        EXPECT_EQ(f.ScreenSaver.SelectedScreenSaver(), c.saved);
        f.ActionOKExecute();
        EXPECT_EQ(Saved(L"ScreenSaver"), c.saved);
        // Shown again from the full path.
        TOptionForm& again = Open();
        EXPECT_EQ(again.ScreenSaver.CBScreenSaver.Text(), c.chosen);
    }
}

TEST_F(OptionFormTest, SettingsAreShownWithinRangeAndOkSavesWhatIsShown) {
    struct Case {
        const char* settings;
        int work, rest;    // shown
        int alertChecked;  // the checked button
        int alertSaved;
    };
    const Case cases[] = {
        {"WorkPeriod=0\r\nRestPeriod=5000\r\nAlertMethod=7\r\n", 1, 1440, 1, 1},
        {"WorkPeriod=25\r\nRestPeriod=3\r\nAlertMethod=3\r\n", 25, 3, 3, 3},
        {"WorkPeriod=-4\r\nRestPeriod=1440\r\nAlertMethod=0\r\n", 1, 1440, 0, 0},
        {"WorkPeriod=1441\r\nRestPeriod=1\r\nAlertMethod=2\r\n", 1440, 1, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        WriteSettings(c.settings);
        TOptionForm& f = Open();
        EXPECT_EQ(f.General.SEWorkPeriod.Value(), c.work);
        EXPECT_EQ(f.General.SERestPeriod.Value(), c.rest);
        RadioButton* buttons[] = {&f.General.RBAlertMethod0, &f.General.RBAlertMethod1,
                                  &f.General.RBAlertMethod2, &f.General.RBAlertMethod3};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(buttons[i]->Checked(), i == c.alertChecked) << i;
        EXPECT_EQ(f.PageControl.ActivePageIndex(), 0);

        f.ActionOKExecute();
        EXPECT_TRUE(f.Closed());
        EXPECT_EQ(Saved(L"WorkPeriod"), std::to_wstring(c.work));
        EXPECT_EQ(Saved(L"RestPeriod"), std::to_wstring(c.rest));
        EXPECT_EQ(Saved(L"AlertMethod"), std::to_wstring(c.alertSaved));
    }
}

// Every number field of the dialog, typed out of its range or as no number, saves
// the nearest number of its range: the periods 1..1440 minutes, the short breaks'
// interval 1..1440 minutes and their length 5..600 seconds.
TEST_F(OptionFormTest, TypedNumbersAreSavedWithinRange) {
    const struct {
        const wchar_t* typed;
        const wchar_t *period, *interval, *length;  // saved
    } cases[] = {{L"", L"1", L"1", L"5"},      {L"abc", L"1", L"1", L"5"},
                 {L"0", L"1", L"1", L"5"},     {L"5000", L"1440", L"1440", L"600"},
                 {L"30", L"30", L"30", L"30"}, {L"7", L"7", L"7", L"7"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.typed));
        WriteSettings(
            "WorkPeriod=50\r\nRestPeriod=10\r\nMicroBreaks=1\r\nMicroInterval=20\r\n"
            "MicroLength=20\r\n");
        TOptionForm& f = Open();
        for (SpinEdit* field : {&f.General.SEWorkPeriod, &f.General.SERestPeriod,
                                &f.ShortBreaks.SEMicroInterval, &f.ShortBreaks.SEMicroLength})
            field->SetText(c.typed);
        f.ActionOKExecute();
        EXPECT_EQ(Saved(L"WorkPeriod"), c.period);
        EXPECT_EQ(Saved(L"RestPeriod"), c.period);
        EXPECT_EQ(Saved(L"MicroInterval"), c.interval);
        EXPECT_EQ(Saved(L"MicroLength"), c.length);
    }
}

// The Short breaks page shows the settings file's values within the fields' ranges,
// greys the lines the switch governs while it is off, and OK writes what it shows.
TEST_F(OptionFormTest, ShortBreaksAreShownWithinRangeAndOkSavesWhatIsShown) {
    struct Case {
        const char* settings;
        bool on;
        int interval, length;  // shown and saved
        bool sound;
    };
    const Case cases[] = {
        {"MicroBreaks=1\r\nMicroInterval=35\r\nMicroLength=45\r\nMicroSound=1\r\n", true, 35, 45,
         true},
        {"MicroBreaks=0\r\nMicroInterval=1440\r\nMicroLength=5\r\nMicroSound=0\r\n", false, 1440, 5,
         false},
        {"MicroBreaks=1\r\nMicroInterval=0\r\nMicroLength=9000\r\nMicroSound=0\r\n", true, 1, 600,
         false},
        {"MicroBreaks=0\r\nMicroInterval=7000\r\nMicroLength=1\r\nMicroSound=1\r\n", false, 1440, 5,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        WriteSettings(c.settings);
        TOptionForm& f = Open();
        ShortBreaksPage& p = f.ShortBreaks;
        EXPECT_EQ(p.CBMicroBreaks.Checked(), c.on);
        EXPECT_EQ(p.SEMicroInterval.Value(), c.interval);
        EXPECT_EQ(p.SEMicroLength.Value(), c.length);
        EXPECT_EQ(p.CBMicroSound.Checked(), c.sound);
        for (const Control* line : ShortBreakLines(p)) {
            EXPECT_EQ(line->Enabled(), c.on) << Narrow(line->Name());
            EXPECT_EQ(IsWindowEnabled(line->Handle()) != FALSE, c.on) << Narrow(line->Name());
        }
        f.ActionOKExecute();
        EXPECT_EQ(Saved(L"MicroBreaks"), c.on ? L"1" : L"0");
        EXPECT_EQ(Saved(L"MicroInterval"), std::to_wstring(c.interval));
        EXPECT_EQ(Saved(L"MicroLength"), std::to_wstring(c.length));
        EXPECT_EQ(Saved(L"MicroSound"), c.sound ? L"1" : L"0");
        // Opened again, the page shows what OK wrote.
        TOptionForm& again = Open();
        EXPECT_EQ(again.ShortBreaks.CBMicroBreaks.Checked(), c.on);
        EXPECT_EQ(again.ShortBreaks.SEMicroInterval.Value(), c.interval);
        EXPECT_EQ(again.ShortBreaks.SEMicroLength.Value(), c.length);
        EXPECT_EQ(again.ShortBreaks.CBMicroSound.Checked(), c.sound);
    }
}

// A click on the switch greys or frees the lines at once; Default turns the breaks
// on with their lines, and OK writes the defaults.
TEST_F(OptionFormTest, TheShortBreakSwitchGovernsItsLinesAndDefaultTurnsThemOn) {
    WriteSettings("MicroBreaks=0\r\nMicroInterval=45\r\nMicroLength=90\r\nMicroSound=1\r\n");
    TOptionForm& f = Open();
    ShortBreaksPage& p = f.ShortBreaks;
    const auto linesEnabled = [&](bool enabled) {
        for (const Control* line : ShortBreakLines(p))
            if (line->Enabled() != enabled || (IsWindowEnabled(line->Handle()) != FALSE) != enabled)
                return false;
        return true;
    };
    ASSERT_TRUE(linesEnabled(false));
    // The user's click reaches the box as BN_CLICKED, as the mouse gives it.
    SendMessageW(p.CBMicroBreaks.Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(p.CBMicroBreaks.Checked());
    EXPECT_TRUE(linesEnabled(true));
    SendMessageW(p.CBMicroBreaks.Handle(), BM_CLICK, 0, 0);
    EXPECT_FALSE(p.CBMicroBreaks.Checked());
    EXPECT_TRUE(linesEnabled(false));
    {
        DialogDriver yes(IDYES);
        f.ActionRestoreDefaultExecute();
        ASSERT_EQ(yes.Boxes().size(), 1u);
    }
    TTarvelSettings defaults;
    SetDefaultSettings(defaults);
    ASSERT_TRUE(defaults.MicroBreaks) << "the test needs short breaks on by default";
    EXPECT_TRUE(p.CBMicroBreaks.Checked());
    EXPECT_TRUE(linesEnabled(true));
    EXPECT_EQ(p.SEMicroInterval.Value(), defaults.MicroInterval);
    EXPECT_EQ(p.SEMicroLength.Value(), defaults.MicroLength);
    EXPECT_EQ(p.CBMicroSound.Checked(), defaults.MicroSound);
    f.ActionOKExecute();
    EXPECT_EQ(Saved(L"MicroBreaks"), L"1");
    EXPECT_EQ(Saved(L"MicroInterval"), std::to_wstring(defaults.MicroInterval));
    EXPECT_EQ(Saved(L"MicroLength"), std::to_wstring(defaults.MicroLength));
    EXPECT_EQ(Saved(L"MicroSound"), defaults.MicroSound ? L"1" : L"0");
}

// The Hours page shows the call switch, the hours' switch, the days and the
// times from the file; what the file cannot mean (a day mask outside 1..127, a
// time not "HH:MM") shows the defaults, and OK writes what the page shows.
TEST_F(OptionFormTest, WorkingDayIsShownWithinRangeAndOkSavesWhatIsShown) {
    struct Case {
        const char* settings;
        bool hold, on;
        int days;                    // shown and saved
        const wchar_t *start, *end;  // shown and saved
    };
    const Case cases[] = {
        {"HoldForMeetings=0\r\nWorkHours=1\r\nWorkDays=65\r\nWorkStart=07:30\r\nWorkEnd=16:45\r\n",
         false, true, 65, L"07:30", L"16:45"},
        {"HoldForMeetings=1\r\nWorkHours=1\r\nWorkDays=127\r\nWorkStart=22:00\r\nWorkEnd=06:05\r\n",
         true, true, 127, L"22:00", L"06:05"},
        {"HoldForMeetings=1\r\nWorkHours=0\r\nWorkDays=0\r\nWorkStart=25:00\r\nWorkEnd=abc\r\n",
         true, false, 31, L"08:00", L"18:00"},
        {"HoldForMeetings=0\r\nWorkHours=1\r\nWorkDays=500\r\nWorkStart=7:30\r\nWorkEnd=23:59\r\n",
         false, true, 31, L"08:00", L"23:59"},
        {"WorkHours=0\r\nWorkDays=2\r\nWorkStart=00:00\r\nWorkEnd=00:00\r\n", true, false, 2,
         L"00:00", L"00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        WriteSettings(c.settings);
        TOptionForm& f = Open();
        WorkingDayPage& p = f.WorkingDay;
        EXPECT_EQ(p.CBHoldForMeetings.Checked(), c.hold);
        EXPECT_EQ(p.CBWorkHours.Checked(), c.on);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(p.Days[i]->Checked(), (c.days >> i & 1) != 0) << "day " << i + 1;
        EXPECT_EQ(ClockTimeText(p.TEWorkStart.Minute()), c.start);
        EXPECT_EQ(ClockTimeText(p.TEWorkEnd.Minute()), c.end);
        for (const Control* line : WorkHoursLines(p)) {
            EXPECT_EQ(line->Enabled(), c.on) << Narrow(line->Name());
            EXPECT_EQ(IsWindowEnabled(line->Handle()) != FALSE, c.on) << Narrow(line->Name());
        }
        f.ActionOKExecute();
        EXPECT_EQ(Saved(L"HoldForMeetings"), c.hold ? L"1" : L"0");
        EXPECT_EQ(Saved(L"WorkHours"), c.on ? L"1" : L"0");
        EXPECT_EQ(Saved(L"WorkDays"), std::to_wstring(c.days));
        EXPECT_EQ(Saved(L"WorkStart"), c.start);
        EXPECT_EQ(Saved(L"WorkEnd"), c.end);
        // Opened again, the page shows what OK wrote.
        TOptionForm& again = Open();
        EXPECT_EQ(again.WorkingDay.CBHoldForMeetings.Checked(), c.hold);
        EXPECT_EQ(again.WorkingDay.CBWorkHours.Checked(), c.on);
        EXPECT_EQ(again.WorkingDay.DaysChecked(), c.days);
        EXPECT_EQ(ClockTimeText(again.WorkingDay.TEWorkStart.Minute()), c.start);
        EXPECT_EQ(ClockTimeText(again.WorkingDay.TEWorkEnd.Minute()), c.end);
    }
}

// A click on the hours' switch greys or frees the days and times at once;
// Default turns the hours off, shows the default days and times and the call
// switch on, and OK writes the defaults.
TEST_F(OptionFormTest, TheWorkHoursSwitchGovernsDaysAndTimesAndDefaultRestoresThem) {
    WriteSettings(
        "HoldForMeetings=0\r\nWorkHours=1\r\nWorkDays=96\r\nWorkStart=09:15\r\nWorkEnd=17:05\r\n");
    TOptionForm& f = Open();
    WorkingDayPage& p = f.WorkingDay;
    const auto linesEnabled = [&](bool enabled) {
        for (const Control* line : WorkHoursLines(p))
            if (line->Enabled() != enabled || (IsWindowEnabled(line->Handle()) != FALSE) != enabled)
                return false;
        return true;
    };
    ASSERT_TRUE(linesEnabled(true));
    SendMessageW(p.CBWorkHours.Handle(), BM_CLICK, 0, 0);
    EXPECT_FALSE(p.CBWorkHours.Checked());
    EXPECT_TRUE(linesEnabled(false));
    SendMessageW(p.CBWorkHours.Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(p.CBWorkHours.Checked());
    EXPECT_TRUE(linesEnabled(true));

    TTarvelSettings defaults;
    SetDefaultSettings(defaults);
    ASSERT_FALSE(defaults.WorkHours) << "the test needs the hours off by default";
    ASSERT_TRUE(defaults.HoldForMeetings) << "the test needs calls held by default";
    // What the file gave differs from every default, so Default is seen to act.
    ASSERT_NE(p.DaysChecked(), defaults.WorkDays);
    ASSERT_NE(ClockTimeText(p.TEWorkStart.Minute()), defaults.WorkStart);
    ASSERT_NE(ClockTimeText(p.TEWorkEnd.Minute()), defaults.WorkEnd);
    ASSERT_FALSE(p.CBHoldForMeetings.Checked());
    {
        DialogDriver yes(IDYES);
        f.ActionRestoreDefaultExecute();
        ASSERT_EQ(yes.Boxes().size(), 1u);
    }
    EXPECT_FALSE(p.CBWorkHours.Checked());
    EXPECT_TRUE(linesEnabled(false));
    EXPECT_TRUE(p.CBHoldForMeetings.Checked());
    EXPECT_EQ(p.DaysChecked(), defaults.WorkDays);
    EXPECT_EQ(ClockTimeText(p.TEWorkStart.Minute()), defaults.WorkStart);
    EXPECT_EQ(ClockTimeText(p.TEWorkEnd.Minute()), defaults.WorkEnd);
    f.ActionOKExecute();
    EXPECT_EQ(Saved(L"HoldForMeetings"), L"1");
    EXPECT_EQ(Saved(L"WorkHours"), L"0");
    EXPECT_EQ(Saved(L"WorkDays"), std::to_wstring(defaults.WorkDays));
    EXPECT_EQ(Saved(L"WorkStart"), defaults.WorkStart);
    EXPECT_EQ(Saved(L"WorkEnd"), defaults.WorkEnd);
}

// Hours on no day would be none at all: a click on the last checked day leaves
// it checked, while any other day comes and goes as clicked.
TEST_F(OptionFormTest, TheLastCheckedDayStaysChecked) {
    WriteSettings("WorkHours=1\r\nWorkDays=4\r\n");
    TOptionForm& f = Open();
    WorkingDayPage& p = f.WorkingDay;
    ASSERT_EQ(p.DaysChecked(), 4);
    // Another day is checked and cleared again by its clicks.
    SendMessageW(p.CBWorkDay1.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(p.DaysChecked(), 5);
    SendMessageW(p.CBWorkDay1.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(p.DaysChecked(), 4) << "a click could not clear a day";
    // Wednesday is the last.
    SendMessageW(p.CBWorkDay3.Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(p.CBWorkDay3.Checked());
    EXPECT_EQ(SendMessageW(p.CBWorkDay3.Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(p.DaysChecked(), 4);
    // With a second day checked, Wednesday clears.
    SendMessageW(p.CBWorkDay6.Handle(), BM_CLICK, 0, 0);
    SendMessageW(p.CBWorkDay3.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(p.DaysChecked(), 32);
    f.ActionOKExecute();
    EXPECT_EQ(Saved(L"WorkDays"), L"32");
}

// Enter in a field that still has the focus runs OK at once: the typed number
// must still be held to the range.
HWND typedField = nullptr;
bool typedWithFocus = false;

// Inside the modal loop: type into the focused field and press Enter.
void CALLBACK TypeAndPressEnter(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    ::SetFocus(typedField);
    SetWindowTextW(typedField, L"9999");
    typedWithFocus = GetFocus() == typedField;
    PostMessageW(typedField, WM_KEYDOWN, VK_RETURN, 1);
}

TEST_F(OptionFormTest, EnterInAFieldSavesTheClampedPeriod) {
    WriteSettings("WorkPeriod=50\r\n");
    TOptionForm& f = Open();
    typedField = f.General.SEWorkPeriod.Handle();
    typedWithFocus = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 200, TypeAndPressEnter);
    f.ShowModal();
    KillTimer(nullptr, timer);
    EXPECT_TRUE(typedWithFocus);
    EXPECT_TRUE(f.Closed());
    EXPECT_EQ(Saved(L"WorkPeriod"), L"1440");
}

TEST_F(OptionFormTest, ListsAreFilledSortedAndSelectedApartFromLetterCase) {
    for (const wchar_t* name : {L"Zulu - 9999", L"Deutsch - 1031", L"English - 1033"})
        WriteLanguage(name, "[OptionForm]\r\n");
    for (const wchar_t* name : {L"b.wav", L"a.mid", L"C.m3u"}) AddWave(dir / L"Music\\" + name);
    InstallSaver(L"TarvelTestB.scr");
    InstallSaver(L"TarvelTestA.scr");

    struct Case {
        std::string settings;
        std::wstring language, music, saver;  // what OK saves
    };
    const std::wstring folder = GetScreenSaverDir();
    const Case cases[] = {
        {"Language=deutsch - 1031\r\nMusicFile=B.WAV\r\nScreenSaver=C:\\elsewhere\\TARVELTESTA.SCR\r\n"
         "PlayMethod=1\r\nSSMethod=1\r\n",
         L"Deutsch - 1031", L"b.wav", folder + L"TarvelTestA.scr"},
        {"Language=Klingon\r\nMusicFile=none.wav\r\nScreenSaver=none.scr\r\nPlayMethod=7\r\nSSMethod=7\r\n",
         L"", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        WriteSettings(c.settings);
        TOptionForm& f = Open();
        EXPECT_EQ(
            f.Language.LBLanguage.Items(),
            (std::vector<std::wstring>{L"Deutsch - 1031", L"English - 1033", L"Zulu - 9999"}));
        EXPECT_EQ(f.Music.LBMusic.Items(),
                  (std::vector<std::wstring>{L"a.mid", L"b.wav", L"C.m3u"}));
        EXPECT_EQ(f.ScreenSaver.CBScreenSaver.IndexOf(L"TarvelTestA.scr") + 1,
                  f.ScreenSaver.CBScreenSaver.IndexOf(L"TarvelTestB.scr"));
        // Nothing is opened or started by filling the pages.
        EXPECT_TRUE(f.Music.MediaPlayer.FileName().empty());
        f.ActionOKExecute();
        EXPECT_EQ(Saved(L"Language"), c.language);
        EXPECT_EQ(Saved(L"MusicFile"), c.music);
        EXPECT_EQ(Saved(L"ScreenSaver"), c.saver);
        // An unknown method keeps the form's first button.
        const bool random = c.settings.find("PlayMethod=1") != std::string::npos;
        EXPECT_EQ(Saved(L"PlayMethod"), random ? L"1" : L"0");
        EXPECT_EQ(Saved(L"SSMethod"), random ? L"1" : L"0");
    }
}

TEST_F(OptionFormTest, OpeningAgainShowsWhatOkSaved) {
    WriteSettings("WorkPeriod=50\r\nAutoUpdate=1\r\n");
    {
        TOptionForm& f = Open();
        EXPECT_TRUE(f.General.CBAutoUpdate.Checked());
        f.General.SEWorkPeriod.SetValue(33);
        f.General.CBAutoUpdate.SetChecked(false);
        f.General.CBInterrupt.SetChecked(true);
        EXPECT_TRUE(f.General.CBAwayAsRest.Checked());
        EXPECT_TRUE(f.General.CBHoldForPresentations.Checked());
        EXPECT_TRUE(f.WorkingDay.CBKeepRecord.Checked());
        f.General.CBAwayAsRest.SetChecked(false);
        f.WorkingDay.CBKeepRecord.SetChecked(false);
        f.ActionOKExecute();
    }
    EXPECT_EQ(Saved(L"AwayCountsAsRest"), L"0");
    EXPECT_EQ(Saved(L"KeepRecord"), L"0");
    EXPECT_EQ(Saved(L"HoldForPresentations"), L"1");
    TOptionForm& again = Open();
    EXPECT_EQ(again.General.SEWorkPeriod.Value(), 33);
    EXPECT_FALSE(again.General.CBAutoUpdate.Checked());
    EXPECT_TRUE(again.General.CBInterrupt.Checked());
    EXPECT_FALSE(again.General.CBAwayAsRest.Checked());
    EXPECT_TRUE(again.General.CBHoldForPresentations.Checked());
    EXPECT_FALSE(again.WorkingDay.CBKeepRecord.Checked());
}

// OK writes a setting back as it was read, and Default gives its default: the
// record saved starts from the one the pages were filled from (the call setting
// had no page once, and OK turned it off).
TEST_F(OptionFormTest, OkWritesASettingBackAsItWasRead) {
    for (const wchar_t* value : {L"0", L"1"}) {
        WriteSettings("WorkPeriod=50\r\nHoldForMeetings=" + test::Narrow(value) + "\r\n");
        TOptionForm& f = Open();
        f.ActionOKExecute();
        EXPECT_EQ(Saved(L"HoldForMeetings"), value);
    }
    WriteSettings("WorkPeriod=50\r\nHoldForMeetings=0\r\n");
    TOptionForm& f = Open();
    {
        DialogDriver yes(IDYES);
        f.ActionRestoreDefaultExecute();
        ASSERT_EQ(yes.Boxes().size(), 1u);
    }
    f.ActionOKExecute();
    EXPECT_EQ(Saved(L"HoldForMeetings"), L"1");
}

TEST_F(OptionFormTest, CancelAndTheCloseBoxSaveNothing) {
    WriteSettings("WorkPeriod=50\r\n");
    const std::string before = test::ReadFileBytes(GetSettingsFileName());
    for (int way = 0; way < 2; ++way) {
        TOptionForm& f = Open();
        f.General.SEWorkPeriod.SetValue(7);
        if (way == 0)
            f.ActionCancelExecute();
        else
            SendMessageW(f.Handle(), WM_CLOSE, 0, 0);
        EXPECT_TRUE(f.Closed()) << way;
        EXPECT_EQ(test::ReadFileBytes(GetSettingsFileName()), before) << way;
    }
}

TEST_F(OptionFormTest, DefaultThenCancelKeepsTheFileButSwitchesTheLanguageAtOnce) {
    WriteLanguage(L"Deutsch - 1031", "[Message]\r\nMsgAlert=Achtung\r\n");
    WriteLanguage(L"English - 1033", "[Message]\r\nMsgAlert=Attention\r\n");
    WriteSettings("Language=Deutsch - 1031\r\nWorkPeriod=20\r\n");
    const std::string before = test::ReadFileBytes(GetSettingsFileName());
    const std::wstring defaultLanguage = GetDefaultLanguage();
    ASSERT_NE(defaultLanguage, L"Deutsch - 1031") << "the test needs another default language";

    TOptionForm& f = Open();
    EXPECT_EQ(texts.Msg().Alert, L"Achtung");
    {
        DialogDriver no(IDNO);
        f.ActionRestoreDefaultExecute();
        ASSERT_EQ(no.Boxes().size(), 1u);
        EXPECT_EQ(no.Boxes()[0].caption, L"Achtung");
        EXPECT_EQ(no.Boxes()[0].icon, test::BoxIcon::Question);
        EXPECT_EQ(no.Boxes()[0].buttons, test::YesNoButtons);
    }
    EXPECT_EQ(f.General.SEWorkPeriod.Value(), 20);
    EXPECT_EQ(texts.Language(), L"Deutsch - 1031");
    {
        DialogDriver yes(IDYES);
        f.ActionRestoreDefaultExecute();
        ASSERT_EQ(yes.Boxes().size(), 1u);
    }
    TTarvelSettings defaults;
    SetDefaultSettings(defaults);
    EXPECT_EQ(f.General.SEWorkPeriod.Value(), defaults.WorkPeriod);
    EXPECT_EQ(f.Language.LBLanguage.SelectedText(), defaultLanguage);
    EXPECT_EQ(texts.Language(), defaultLanguage);
    EXPECT_EQ(texts.Msg().Alert, L"Attention");
    f.ActionCancelExecute();
    EXPECT_EQ(test::ReadFileBytes(GetSettingsFileName()), before);
}

TEST_F(OptionFormTest, AFailedSaveShowsTheErrorAndKeepsTheDialogOpen) {
    WriteSettings("WorkPeriod=50\r\n");
    TOptionForm& f = Open();
    f.General.SEWorkPeriod.SetValue(42);
    {
        // Root ignores read-only bits under Wine; a file held without sharing cannot be written.
        UniqueFile held(CreateFileW(GetSettingsFileName().c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        DialogDriver driver;
        SendMessageW(f.BOK.Handle(), BM_CLICK, 0, 0);
        ASSERT_EQ(driver.Boxes().size(), 1u);
        EXPECT_EQ(driver.Boxes()[0].icon, test::BoxIcon::Error);
        EXPECT_NE(driver.Boxes()[0].text.find(GetSettingsFileName()), std::wstring::npos)
            << Narrow(driver.Boxes()[0].text);
        EXPECT_FALSE(f.Closed());
        EXPECT_EQ(f.General.SEWorkPeriod.Value(), 42);
    }
    SendMessageW(f.BOK.Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(f.Closed());
    EXPECT_EQ(Saved(L"WorkPeriod"), L"42");
}

TEST_F(OptionFormTest, LongTranslatedPrefixesPushTheirFieldsRight) {
    WriteLanguage(
        L"Long - 1033",
        "[OptionForm]\r\nLWorkPeriodPrefix.Caption=Remind me that it is time for a rest break after\r\n"
        "LWorkPeriodSuffix.Caption=minutes of work.\r\nLRestPeriodPrefix.Caption=Rest for\r\n"
        "LMicroIntervalPrefix.Caption=Every time I have worked for\r\n"
        "LMicroLengthPrefix.Caption=look far away for\r\n");
    WriteSettings("Language=Long - 1033\r\n");
    texts.Switch(L"Long - 1033");
    TOptionForm& f = Open();
    GeneralPage& g = f.General;
    ShortBreaksPage& b = f.ShortBreaks;
    EXPECT_EQ(g.LWorkPeriodPrefix.Caption(), L"Remind me that it is time for a rest break after");
    EXPECT_EQ(b.LMicroIntervalPrefix.Caption(), L"Every time I have worked for");
    const struct {
        Label& prefix;
        SpinEdit& field;
        Label& suffix;
        int left;  // the prefix's
    } lines[] = {{g.LWorkPeriodPrefix, g.SEWorkPeriod, g.LWorkPeriodSuffix, 20},
                 {g.LRestPeriodPrefix, g.SERestPeriod, g.LRestPeriodSuffix, 20},
                 {b.LMicroIntervalPrefix, b.SEMicroInterval, b.LMicroIntervalSuffix, 34},
                 {b.LMicroLengthPrefix, b.SEMicroLength, b.LMicroLengthSuffix, 34}};
    for (const auto& line : lines) {
        SCOPED_TRACE(Narrow(line.prefix.Name()));
        EXPECT_EQ(line.prefix.Left(), line.left);
        EXPECT_EQ(line.field.Left(), line.prefix.Left() + line.prefix.Width() + 3);
        EXPECT_EQ(line.suffix.Left(), line.field.Left() + line.field.Width() + 3);
        // The windows are where the layout says: nothing overlaps.
        RECT prefix, field, suffix;
        GetWindowRect(line.prefix.Handle(), &prefix);
        GetWindowRect(line.field.Handle(), &field);
        GetWindowRect(line.suffix.Handle(), &suffix);
        EXPECT_LE(prefix.right, field.left);
        EXPECT_LE(field.right, suffix.left);
    }
    EXPECT_GT(g.SEWorkPeriod.Left(), g.SERestPeriod.Left());
    EXPECT_GT(b.SEMicroInterval.Left(), b.SEMicroLength.Left());
}

TEST_F(OptionFormTest, CtrlTabGoesRoundThePagesAndOpensTheMusicOnce) {
    AddWave(dir / L"Music\\Waves.wav");
    WriteSettings("MusicFile=Waves.wav\r\n");
    TOptionForm& f = Open();
    f.Show();
    ASSERT_TRUE(test::PumpUntil([&] { return f.Visible(); }, 5000));
    auto ctrlTab = [&](bool shift) {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_CONTROL] = 0x80;
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        MSG msg{f.General.SEWorkPeriod.Handle(), WM_KEYDOWN, VK_TAB, 1};
        const bool used = Form::IsDialogKeyMessage(msg);
        keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
        return used;
    };
    ASSERT_TRUE(ctrlTab(false));
    EXPECT_EQ(f.PageControl.ActivePageIndex(), 1);
    // The first visit to the Music page opens the selected piece.
    EXPECT_TRUE(f.Music.MediaPlayer.Player().IsOpen());
    f.Music.MediaPlayer.Close();
    ctrlTab(true);
    EXPECT_EQ(f.PageControl.ActivePageIndex(), 0);
    ctrlTab(true);
    EXPECT_EQ(f.PageControl.ActivePageIndex(), 5);
    ctrlTab(true);
    ctrlTab(true);
    ctrlTab(true);
    ctrlTab(true);
    EXPECT_EQ(f.PageControl.ActivePageIndex(), 1);
    EXPECT_FALSE(f.Music.MediaPlayer.Player().IsOpen()) << "a second visit opened the music again";
}

// ---- Music page -----------------------------------------------------------------------

TEST(MusicInformation, FirstLineThatNamesTheEntryApartFromCase) {
    const StringList info{L"no equals sign", L"rain.m3u=Soft rain", L"RAIN.M3U=second", L"a=b=c",
                          L"=empty"};
    EXPECT_EQ(MusicPage::MusicInfoFor(info, L"Rain.m3u"), L"Soft rain");
    EXPECT_EQ(MusicPage::MusicInfoFor(info, L"a"), L"b=c");
    EXPECT_EQ(MusicPage::MusicInfoFor(info, L"Other.mid"), L"");
    EXPECT_EQ(MusicPage::MusicInfoFor(info, L"no equals sign"), L"");
}

TEST_F(OptionFormTest, SelectingMusicShowsItsInformationAndOpensIt) {
    const std::wstring wave = AddWave(dir / L"Elsewhere.wav");
    test::WriteFileBytes(dir / L"Music\\Rain.m3u", Narrow(wave) + "\r\n");
    AddWave(dir / L"Music\\Waves.wav");
    test::WriteFileBytes(dir / L"Music\\Info\\MusicInfo-1033.dat",
                         "rain.m3u=Soft rain\r\nwaves.wav=Sea\r\n");
    WriteLanguage(L"English - 1033", "[OptionForm]\r\n");
    WriteSettings("Language=English - 1033\r\nMusicFile=Rain.m3u\r\n");
    texts.Switch(L"English - 1033");
    TOptionForm& f = Open();
    MusicPage& m = f.Music;
    m.ActionSelectMusic.Execute();
    EXPECT_EQ(m.MMusicInfo.Text(), L"Soft rain");
    ASSERT_TRUE(m.MediaPlayer.Player().IsOpen());
    EXPECT_TRUE(SameText(m.MediaPlayer.Player().OpenedFile(), wave));
    EXPECT_TRUE(m.MediaPlayer.PlayEnabled());
    EXPECT_FALSE(m.MediaPlayer.StopEnabled());
    m.MediaPlayer.ClickPlay();
    EXPECT_TRUE(m.MediaPlayer.StopEnabled());
    m.MediaPlayer.ClickStop();
    EXPECT_TRUE(m.MediaPlayer.PlayEnabled());

    // A piece that has gone stops the command before the memo and the player.
    m.LBMusic.SetItemIndex(m.LBMusic.IndexOf(L"Waves.wav"));
    DeleteFileW((dir / L"Music\\Waves.wav").c_str());
    m.ActionSelectMusic.Execute();
    EXPECT_EQ(m.MMusicInfo.Text(), L"Soft rain");
    EXPECT_TRUE(SameText(m.MediaPlayer.Player().OpenedFile(), wave));

    // The close event closes the player.
    f.ActionCancelExecute();
    EXPECT_FALSE(m.MediaPlayer.Player().IsOpen());
}

TEST_F(OptionFormTest, WithoutInformationTheMemoKeepsItsTextAndABadFileIsReported) {
    test::WriteFileBytes(dir / L"Music\\Broken.wav", "not a wave at all");
    WriteSettings("MusicFile=Broken.wav\r\n");
    TOptionForm& f = Open();
    MusicPage& m = f.Music;
    m.MMusicInfo.SetText(L"kept");
    DialogDriver driver;
    m.LBMusic.SetItemIndex(0);
    Application::Instance().Guard([&] { m.ActionSelectMusic.Execute(); });
    EXPECT_EQ(m.MMusicInfo.Text(), L"kept");
    EXPECT_FALSE(m.MediaPlayer.Player().IsOpen());
    ASSERT_EQ(driver.Boxes().size(), 1u);
    EXPECT_EQ(driver.Boxes()[0].icon, test::BoxIcon::Error);
    EXPECT_EQ(m.LBMusic.Cursor(), nullptr) << "the hourglass stayed";
}

TEST_F(OptionFormTest, AddMakesAOneLinePlaylistAndOpensIt) {
    test::CreateFolders(dir / L"Other\\");
    const std::wstring rain = AddWave(dir / L"Other\\Rain.wav");
    AddWave(dir / L"Other\\Rain.mp3");
    AddWave(dir / L"Music\\Rain.mp3");  // the music folder's own Rain.mp3 blocks nothing
    WriteSettings("");
    TOptionForm& f = Open();
    MusicPage& m = f.Music;
    {
        DialogDriver driver;
        driver.ChooseFile(rain);
        m.ActionAddMusicExecute();
        EXPECT_EQ(driver.FileDialogs(), 1);
        EXPECT_TRUE(driver.Boxes().empty());
    }
    EXPECT_EQ(test::ReadFileBytes(dir / L"Music\\Rain.m3u"), Narrow(rain) + "\r\n");
    EXPECT_EQ(m.LBMusic.SelectedText(), L"Rain.m3u");
    EXPECT_TRUE(SameText(m.MediaPlayer.Player().OpenedFile(), rain));
    EXPECT_EQ(m.OpenDialog.Filter().substr(0, texts.Msg().Filter.size() + 1),
              texts.Msg().Filter + L"|");
    EXPECT_EQ(m.OpenDialog.FilterIndex(), 1);

    // Rain.mp3 maps to the same playlist: refused, nothing written.
    {
        DialogDriver driver;
        driver.ChooseFile(dir / L"Other\\Rain.mp3");
        m.ActionAddMusicExecute();
        ASSERT_EQ(driver.Boxes().size(), 1u);
        EXPECT_EQ(driver.Boxes()[0].text, texts.Msg().MusicExists);
        EXPECT_EQ(driver.Boxes()[0].caption, texts.Msg().Error);
        EXPECT_EQ(driver.Boxes()[0].icon, test::BoxIcon::Error);
    }
    EXPECT_EQ(test::ReadFileBytes(dir / L"Music\\Rain.m3u"), Narrow(rain) + "\r\n");

    // Cancelled: nothing happens.
    {
        DialogDriver driver;
        m.ActionAddMusicExecute();
        EXPECT_EQ(driver.FileDialogs(), 1);
    }
    EXPECT_EQ(m.LBMusic.Count(), 2);
}

TEST_F(OptionFormTest, AddIntoAMissingMusicFolderReportsTheError) {
    const std::wstring wave = AddWave(dir / L"Song.wav");
    WriteSettings("");
    TOptionForm& f = Open();
    test::RemoveTree(dir / L"Music");
    DialogDriver driver;
    driver.ChooseFile(wave);
    Application::Instance().Guard([&] { f.Music.ActionAddMusicExecute(); });
    ASSERT_EQ(driver.Boxes().size(), 1u);
    EXPECT_EQ(driver.Boxes()[0].icon, test::BoxIcon::Error);
    EXPECT_NE(driver.Boxes()[0].text.find(L"Song.m3u"), std::wstring::npos)
        << Narrow(driver.Boxes()[0].text);
    EXPECT_EQ(f.Music.LBMusic.Count(), 0);
}

// An installation for the whole machine: the list holds the installation's music and
// the user's own, and what the user adds or deletes is in the user's folder alone.
TEST_F(OptionFormTest, MachineWideMusicIsBothFoldersAndAddsToTheUsers) {
    const test::MachineWideScope scope;
    const std::wstring userMusic = scope.Roaming() + L"Music\\";
    test::CreateFolders(dir / L"Other\\");
    const std::wstring rain = AddWave(dir / L"Other\\Rain.wav");
    AddWave(dir / L"Music\\Canon.wav");
    test::WriteFileBytes(dir / L"Music\\Sea.m3u",
                         Narrow(AddWave(dir / L"Other\\Sea.wav")) + "\r\n");
    {
        TOptionForm& f = Open();
        EXPECT_EQ(f.Music.LBMusic.Items(), (StringList{L"Canon.wav", L"Sea.m3u"}));
        DialogDriver driver;
        driver.ChooseFile(rain);
        f.Music.ActionAddMusicExecute();
        EXPECT_TRUE(driver.Boxes().empty());
        EXPECT_EQ(f.Music.LBMusic.SelectedText(), L"Rain.m3u");
        EXPECT_TRUE(SameText(f.Music.MediaPlayer.Player().OpenedFile(), rain));
    }
    EXPECT_EQ(test::ReadFileBytes(userMusic + L"Rain.m3u"), Narrow(rain) + "\r\n");
    EXPECT_FALSE(test::PathExists(dir / L"Music\\Rain.m3u"));
    form.reset();
    TOptionForm& f = Open();
    EXPECT_EQ(f.Music.LBMusic.Items(), (StringList{L"Canon.wav", L"Rain.m3u", L"Sea.m3u"}));
    // The installation's name blocks an added piece of the same name.
    {
        DialogDriver driver;
        driver.ChooseFile(dir / L"Other\\Sea.wav");
        f.Music.ActionAddMusicExecute();
        ASSERT_EQ(driver.Boxes().size(), 1u);
        EXPECT_EQ(driver.Boxes()[0].text, texts.Msg().MusicExists);
    }
    EXPECT_FALSE(test::PathExists(userMusic + L"Sea.m3u"));
    f.Music.LBMusic.SetItemIndex(f.Music.LBMusic.IndexOf(L"Rain.m3u"));
    {
        DialogDriver driver(IDYES);
        f.Music.ActionDeleteMusicExecute();
    }
    EXPECT_FALSE(test::PathExists(userMusic + L"Rain.m3u"));
    EXPECT_TRUE(test::PathExists(dir / L"Music\\Canon.wav"));
    EXPECT_EQ(f.Music.LBMusic.Items(), (StringList{L"Canon.wav", L"Sea.m3u"}));
}

// The machine's package decides whether an installation for every user starts at
// logon: the box shows the machine's Run key, cannot be changed, and OK keeps the
// user's own setting as it was.
TEST_F(OptionFormTest, MachineWideAutoStartShowsTheMachinesEntry) {
    const std::wstring name = ExtractFileName(GetExeFileName());
    struct RemoveAfter {
        std::wstring name;
        ~RemoveAfter() { RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, RunKeyPath, name.c_str()); }
    } removeAfter{name};
    WriteSettings("AutoRun=0\r\n");
    EXPECT_TRUE(Open().General.CBAutoRun.Enabled()) << "per user, the box is the user's";
    form.reset();
    const test::MachineWideScope scope;
    test::CreateFolders(scope.Roaming());
    const std::wstring data = L"\"" + GetExeFileName() + L"\"";
    for (const bool machineStarts : {false, true}) {
        SCOPED_TRACE(machineStarts ? "the machine starts it" : "nothing starts it");
        if (machineStarts) {
            ASSERT_EQ(
                RegSetKeyValueW(HKEY_LOCAL_MACHINE, RunKeyPath, name.c_str(), REG_SZ, data.c_str(),
                                static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
                ERROR_SUCCESS);
        }
        WriteSettings(machineStarts ? "AutoRun=0\r\n" : "AutoRun=1\r\n");
        TOptionForm& f = Open();
        EXPECT_FALSE(f.General.CBAutoRun.Enabled());
        EXPECT_EQ(f.General.CBAutoRun.Checked(), machineStarts);
        f.ActionOK.Execute();
        EXPECT_EQ(Saved(L"AutoRun"), machineStarts ? L"0" : L"1");
        form.reset();
    }
}

// The playlist is 8-bit text: a path the code page cannot hold goes in as its
// short name, never with question marks for the letters it lost.
TEST_F(OptionFormTest, APathOutsideTheCodePageIsWrittenAsItsShortName) {
    test::CreateFolders(dir / L"Other\\");
    const std::wstring wave = AddWave(dir / L"Other\\\x0414\x043E\x0436\x0434\x044C \x96E8.wav");
    const std::wstring playlist = dir / L"Music\\Rain.m3u";
    MusicPage::WritePlaylist(playlist, wave);
    std::string line = test::ReadFileBytes(playlist);
    ASSERT_GE(line.size(), 2u);
    ASSERT_EQ(line.substr(line.size() - 2), "\r\n");
    line.resize(line.size() - 2);
    EXPECT_EQ(line.find('?'), std::string::npos) << line;
    // Read back in the code page, it names the chosen file.
    const std::wstring named = AnsiToWide(line);
    wchar_t longNamed[MAX_PATH] = L"", longChosen[MAX_PATH] = L"";
    ASSERT_TRUE(GetLongPathNameW(named.c_str(), longNamed, MAX_PATH)) << line;
    GetLongPathNameW(wave.c_str(), longChosen, MAX_PATH);
    EXPECT_TRUE(SameText(longNamed, longChosen)) << line;

    // Without a short name (the file is not there) nothing is written.
    const std::wstring missing = dir / L"Other\\\x96E8\x96E8.wav";
    const std::wstring second = dir / L"Music\\Gone.m3u";
    EXPECT_THROW(MusicPage::WritePlaylist(second, missing), TarvelError);
    EXPECT_FALSE(test::PathExists(second));
}

TEST_F(OptionFormTest, DeleteRemovesThePieceAndSelectsTheNextOne) {
    struct Case {
        const char* name;
        std::vector<std::wstring> files;
        std::wstring saved, deleted;
        std::vector<std::wstring> left;
        bool savedSelected;  // else a random remaining one (or none)
    };
    // clang-format off
    const Case cases[] = {
        {"the saved piece", {L"a.wav", L"b.wav", L"c.wav"}, L"b.wav", L"b.wav", {L"a.wav", L"c.wav"}, false},
        {"another piece", {L"a.wav", L"b.wav", L"c.wav"}, L"b.wav", L"c.wav", {L"a.wav", L"b.wav"}, true},
        {"the last piece", {L"a.wav"}, L"a.wav", L"a.wav", {}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RemoveTree(dir / L"Music");
        test::CreateFolders(dir / L"Music\\");
        for (const auto& file : c.files) AddWave(dir / L"Music\\" + file);
        WriteSettings("MusicFile=" + Narrow(c.saved) + "\r\n");
        TOptionForm& f = Open();
        MusicPage& m = f.Music;
        m.LBMusic.SetItemIndex(m.LBMusic.IndexOf(c.deleted));
        m.ActionSelectMusic.Execute();
        {
            DialogDriver no(IDNO);
            m.ActionDeleteMusicExecute();
            ASSERT_EQ(no.Boxes().size(), 1u);
            EXPECT_EQ(no.Boxes()[0].text, texts.Msg().DeleteMusic);
        }
        EXPECT_TRUE(test::PathExists(dir / L"Music\\" + c.deleted));
        {
            DialogDriver yes(IDYES);
            m.ActionDeleteMusicExecute();
        }
        EXPECT_FALSE(test::PathExists(dir / L"Music\\" + c.deleted));
        EXPECT_EQ(m.LBMusic.Items(), c.left);
        if (c.left.empty()) {
            EXPECT_EQ(m.LBMusic.ItemIndex(), -1);
            EXPECT_FALSE(m.MediaPlayer.Player().IsOpen());
            DialogDriver none;
            m.ActionDeleteMusicExecute();  // nothing selected: no question
            EXPECT_TRUE(none.Boxes().empty());
        } else {
            ASSERT_GE(m.LBMusic.ItemIndex(), 0);
            if (c.savedSelected) {
                EXPECT_EQ(m.LBMusic.SelectedText(), c.saved);
            }
            EXPECT_TRUE(SameText(m.MediaPlayer.Player().OpenedFile(),
                                 dir / L"Music\\" + m.LBMusic.SelectedText()));
        }
        f.ActionCancelExecute();
    }
}

TEST_F(OptionFormTest, TheListsHintFollowsTheEntryUnderTheMouse) {
    for (const wchar_t* name : {L"A rather long name of a piece of music.wav", L"Short.wav"})
        AddWave(dir / L"Music\\" + name);
    WriteSettings("");
    TOptionForm& f = Open();
    ListBox& list = f.Music.LBMusic;
    const int h = list.ItemHeight();
    f.Music.LBMusicMouseMove(5, h / 2);
    EXPECT_EQ(list.Hint(), L"A rather long name of a piece of music.wav");
    f.Music.LBMusicMouseMove(5, h + h / 2);
    EXPECT_EQ(list.Hint(), L"Short.wav");
    f.Music.LBMusicMouseMove(5, h * 5);
    EXPECT_EQ(list.Hint(), L"");
    f.Music.LBMusicEnter();
    f.Music.LBMusicMouseMove(5, h / 2);
    EXPECT_EQ(list.Hint(), L"A rather long name of a piece of music.wav");
}

// ---- Screen saver page ------------------------------------------------------------------

// How the stand-in saver starts: at once, or reading its messages only after a
// close sent at once would have timed out.
struct PreviewStart {
    const char* name;
    const wchar_t* slow;  // TARVEL_FAKESAVER_SLOW
    // Below the delay, so a close sent before the saver reads its messages is lost,
    // yet long enough that a busy machine answers one sent after.
    UINT closeTimeout;
};

void PrintTo(const PreviewStart& start, std::ostream* out) { *out << start.name; }

class PreviewTest : public OptionFormTest, public testing::WithParamInterface<PreviewStart> {
protected:
    void SetUp() override {
        OptionFormTest::SetUp();
        log = dir / L"saver.log";
        SetEnvironmentVariableW(L"TARVEL_FAKESAVER_LOG", log.c_str());
        SetEnvironmentVariableW(L"TARVEL_FAKESAVER_HANG", nullptr);
        SetEnvironmentVariableW(L"TARVEL_FAKESAVER_SLOW", GetParam().slow);
        InstallSaver(L"TarvelTestSaver.scr");
        WriteSettings("ScreenSaver=TarvelTestSaver.scr\r\n");
        Open();
        form->ScreenSaver.SetCloseTimeout(GetParam().closeTimeout);
        form->Show();
        test::PumpUntil([&] { return form->Visible(); }, 5000);
    }
    void TearDown() override {
        for (HWND w : Previews()) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
            if (process) TerminateProcess(process.get(), 0);
        }
        for (HWND w : test::FindTopWindows(L"FakeSaver", L"")) PostMessageW(w, WM_CLOSE, 0, 0);
        ThreadsEnded();
        SetEnvironmentVariableW(L"TARVEL_FAKESAVER_LOG", nullptr);
        SetEnvironmentVariableW(L"TARVEL_FAKESAVER_HANG", nullptr);
        SetEnvironmentVariableW(L"TARVEL_FAKESAVER_SLOW", nullptr);
        OptionFormTest::TearDown();
    }
    std::vector<HWND> Previews() const {
        std::vector<HWND> found;
        if (!form || !form->ScreenSaver.PScreenSaverPreview.Handle()) return found;
        for (HWND w = FindWindowExW(form->ScreenSaver.PScreenSaverPreview.Handle(), nullptr,
                                    L"FakeSaverPreview", nullptr);
             w; w = FindWindowExW(form->ScreenSaver.PScreenSaverPreview.Handle(), w,
                                  L"FakeSaverPreview", nullptr))
            found.push_back(w);
        return found;
    }
    // Shown previews: visible windows, the first `answering` of them (all unless
    // told) reading their messages. A visible window may not read them yet, and a
    // close sent to it then is dropped when its wait ends.
    bool WaitForPreviews(size_t count, size_t answering = SIZE_MAX) {
        return test::PumpUntil(
            [&] {
                const auto previews = Previews();
                if (previews.size() != count) return false;
                size_t answered = 0;
                for (HWND w : previews) {
                    if (!(GetWindowLongPtrW(w, GWL_STYLE) & WS_VISIBLE)) return false;
                    DWORD_PTR result = 0;
                    if (SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 100, &result))
                        ++answered;
                }
                return answered >= std::min(answering, count);
            },
            30000);
    }
    // The preview starts create windows in our panel: wait with the messages flowing.
    static bool ThreadsEnded() {
        return test::PumpUntil([] { return TSSThread::Running() == 0; }, 30000);
    }
    std::string Log() const { return test::PathExists(log) ? test::ReadFileBytes(log) : ""; }

    std::wstring log;
};

TEST_P(PreviewTest, PreviewRunsInThePaneAndANewOneReplacesIt) {
    ScreenSaverPage& s = form->ScreenSaver;
    ASSERT_EQ(s.CBScreenSaver.Text(), L"TarvelTestSaver.scr");
    s.ActionSSPreviewExecute();
    ASSERT_TRUE(WaitForPreviews(1));
    const std::string expected =
        "TarvelTestSaver.scr /P " +
        std::to_string(reinterpret_cast<UINT_PTR>(s.PScreenSaverPreview.Handle()));
    EXPECT_NE(Log().find(expected), std::string::npos) << Log();
    HWND first = Previews()[0];

    // Another page does not stop it.
    form->PageControl.SetActivePageIndex(0);
    test::PumpFor(300);
    EXPECT_TRUE(IsWindow(first));

    s.ActionSSPreviewExecute();
    // The showing preview was asked to close before the next one started.
    const std::string log = Log();
    const size_t close = log.find("close");
    ASSERT_NE(close, std::string::npos) << log;
    EXPECT_EQ(log.find("/P", close), std::string::npos)
        << "started before the old one closed: " << log;
    ASSERT_TRUE(test::PumpUntil([&] { return !IsWindow(first) && Previews().size() == 1; }, 30000))
        << Log();
    EXPECT_NE(Previews()[0], first);
    // The next start is logged once its process runs: after the close, and only then.
    ASSERT_TRUE(
        test::PumpUntil([&] { return Log().find("/P", close) != std::string::npos; }, 30000))
        << Log();
    const std::string after = Log();
    EXPECT_EQ(after.find("/P", after.find("/P") + 2), after.find("/P", close)) << after;
}

TEST_P(PreviewTest, SettingsAndClosingTheDialogStopThePreview) {
    ScreenSaverPage& s = form->ScreenSaver;
    s.ActionSSPreviewExecute();
    ASSERT_TRUE(WaitForPreviews(1));
    s.ActionSSSettingsExecute();
    EXPECT_NE(Log().find("close"), std::string::npos) << Log();
    EXPECT_TRUE(WaitForPreviews(0));
    EXPECT_TRUE(test::PumpUntil([&] { return Log().find(" /C ") != std::string::npos; }, 30000))
        << Log();

    s.ActionSSPreviewExecute();
    ASSERT_TRUE(WaitForPreviews(1));
    HWND preview = Previews()[0];
    form->ActionCancelExecute();
    EXPECT_TRUE(test::PumpUntil([&] { return !IsWindow(preview); }, 30000));
}

TEST_P(PreviewTest, APreviewThatNeverAnswersIsLeftAloneAndTheOthersClose) {
    ScreenSaverPage& s = form->ScreenSaver;
    s.SetCloseTimeout(500);
    SetEnvironmentVariableW(L"TARVEL_FAKESAVER_HANG", L"1");
    s.ActionSSPreviewExecute();
    ASSERT_TRUE(WaitForPreviews(1, 0));
    HWND hung = Previews()[0];
    SetEnvironmentVariableW(L"TARVEL_FAKESAVER_HANG", nullptr);
    // The hung preview does not hold the dialog: the next one starts beside it.
    s.ActionSSPreviewExecute();
    ASSERT_TRUE(WaitForPreviews(2, 1));
    HWND answering = Previews()[0] == hung ? Previews()[1] : Previews()[0];

    s.StopPreview();
    EXPECT_TRUE(test::PumpUntil([&] { return !IsWindow(answering); }, 30000))
        << "the enumeration stopped at the hung window";
    EXPECT_TRUE(IsWindow(hung));
}

TEST_P(PreviewTest, FinishedThreadsAreReleasedAndAClosedDialogLeavesNoneBehind) {
    ScreenSaverPage& s = form->ScreenSaver;
    for (int i = 0; i < 4; ++i) {
        s.ActionSSPreviewExecute();
        ASSERT_TRUE(WaitForPreviews(1)) << i;
        ASSERT_TRUE(ThreadsEnded()) << i;
    }
    // Each press releases the threads that have ended.
    EXPECT_EQ(s.PreviewThreads(), 1u);

    // A dialog that goes while its thread is still starting the program.
    s.ActionSSPreviewExecute();
    form.reset();
    EXPECT_TRUE(ThreadsEnded());
}

INSTANTIATE_TEST_SUITE_P(Starts, PreviewTest,
                         testing::Values(PreviewStart{"Prompt", nullptr, 3000},
                                         PreviewStart{"SlowToReadItsMessages", L"2000", 1500}),
                         [](const testing::TestParamInfo<PreviewStart>& info) {
                             return info.param.name;
                         });

TEST(PreviewCommandLine, QuotesThePathAndGivesTheWindowInDecimal) {
    EXPECT_EQ(TSSThread::PreviewCommandLine(L"C:\\Windows\\system32\\My Saver.scr",
                                            reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x10203))),
              L"\"C:\\Windows\\system32\\My Saver.scr\" /P 66051");
}

// ---- The dialog as the main program shows it ----------------------------------------

MediaPlayer* seenWhileOpen = nullptr;
MediaPlayer** slotForTimer = nullptr;

void CALLBACK LookThenCloseTheDialog(HWND, UINT, UINT_PTR, DWORD) {
    seenWhileOpen = *slotForTimer;
    for (HWND w : test::FindTopWindows(L"", L"Option", GetCurrentProcessId()))
        PostMessageW(w, WM_CLOSE, 0, 0);
}

TEST_F(OptionFormTest, ThePlayerSlotPointsAtTheOpenDialogsPlayerOnly) {
    WriteSettings("");
    MediaPlayer* slot = nullptr;
    slotForTimer = &slot;
    seenWhileOpen = nullptr;
    const UINT_PTR timer = SetTimer(nullptr, 0, 300, LookThenCloseTheDialog);
    ShowOptionForm(texts, slot);
    KillTimer(nullptr, timer);
    EXPECT_NE(seenWhileOpen, nullptr);
    EXPECT_EQ(slot, nullptr);
}

}  // namespace

namespace {

// ---- Room for more pages ----------------------------------------------------------------

// A page as one that follows would add it: one line in the dialog, with the next
// sheet name, and a switch as long and as low as the General page's last.
class ExtraPage : public OptionPage {
public:
    ExtraPage(Form& form, PageControl& pages, const wchar_t* sheetName, const wchar_t* boxName)
        : OptionPage(form, pages, sheetName, sheetName),
          CBExtra(form_, boxName,
                  {.parent = sheet_,
                   .left = 16,
                   .top = 328,
                   .width = 360,
                   .height = 17,
                   .text = L"A switch at the foot of the page."}) {}
    CheckBox CBExtra;
};

class SevenPageForm : public TOptionForm {
public:
    using TOptionForm::TOptionForm;
    ExtraPage Page6{*this, PageControl, L"TabSheet6", L"CBPage6"};
};

// The dialog's tabs and pages with each shipped language and the long one of the
// end-to-end tests, at the prefix's DPI: ctest runs these in the shared prefix
// (96 DPI) and in one of their own at 144 DPI (TARVEL_PREFIX_DPI).
class OptionPagesFitTest : public OptionFormTest {
protected:
    struct Language {
        std::wstring name;
        std::wstring text;                   // the file's
        std::vector<std::wstring> captions;  // of the dialog's pages
    };

    void SetUp() override {
        test::BecomeDpiAware();
        OptionFormTest::SetUp();
        dpi = test::PrefixDpi();
    }

    static std::vector<Language> Languages() {
        std::vector<Language> languages;
        const std::wstring shipped = ShippedLanguageDir();
        StringList files;
        ListFiles(shipped, files, L"*.ini");
        EXPECT_EQ(files.size(), 7u) << "run through ctest";
        for (const auto& file : files) {
            Language language{file.substr(0, file.size() - 4), L"", {}};
            const std::string bytes = test::ReadFileBytes(shipped + file);
            EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << Narrow(file);
            language.text.resize((bytes.size() - 2) / 2);
            memcpy(language.text.data(), bytes.data() + 2, language.text.size() * 2);
            for (int page = 0; page < kPages; ++page) {
                wchar_t caption[256] = L"";
                const std::wstring key = L"TabSheet" + std::to_wstring(page) + L".Caption";
                GetPrivateProfileStringW(L"OptionForm", key.c_str(), L"", caption, 256,
                                         (shipped + file).c_str());
                EXPECT_NE(caption[0], 0) << Narrow(file) << " " << Narrow(key);
                language.captions.push_back(caption);
            }
            languages.push_back(language);
        }
        languages.push_back(
            Language{L"Longwinded - 1033",
                     L"[OptionForm]\r\n"
                     L"LWorkPeriodPrefix.Caption=Please remind me to take a rest after\r\n"
                     L"LRestPeriodPrefix.Caption=And then let me rest for at least\r\n"
                     L"TabSheet0.Caption=General settings\r\n"
                     L"TabSheet1.Caption=Music to rest by\r\n"
                     L"TabSheet2.Caption=Screen saver choice\r\n"
                     L"TabSheet3.Caption=Language of texts\r\n"
                     L"TabSheet4.Caption=Breaks for the eyes\r\n"
                     L"TabSheet5.Caption=My working hours\r\n",
                     {L"General settings", L"Music to rest by", L"Screen saver choice",
                      L"Language of texts", L"Breaks for the eyes", L"My working hours"}});
        return languages;
    }

    // The language in use, its file given the extra pages' captions after the
    // dialog's section line.
    void Use(const Language& language, const std::vector<std::wstring>& extra) {
        std::wstring text = language.text;
        const std::wstring section = L"[OptionForm]\r\n";
        const size_t at = text.find(section);
        ASSERT_NE(at, std::wstring::npos) << Narrow(language.name);
        std::wstring rows;
        for (size_t i = 0; i < extra.size(); ++i)
            rows += L"TabSheet" + std::to_wstring(kPages + i) + L".Caption=" + extra[i] + L"\r\n";
        text.insert(at + section.size(), rows);
        test::WriteFileBytes(GetLanguageDir() + language.name + L".ini",
                             test::Utf16FileBytes(text));
        WriteSettings("Language=" + Narrow(language.name) + "\r\n");
        texts.Switch(language.name);
    }

    template <class DialogForm>
    DialogForm& OpenShown() {
        auto dialog = std::make_unique<DialogForm>(texts);
        DialogForm& shown = *dialog;
        form = std::move(dialog);
        form->Create();
        form->Show();
        EXPECT_TRUE(test::PumpUntil([&] { return form->Visible(); }, 5000));
        EXPECT_EQ(form->Dpi(), dpi) << "the dialog does not run at the prefix's DPI";
        return shown;
    }

    static SIZE TextSize(HWND window, const std::wstring& text) {
        HDC dc = GetDC(window);
        HGDIOBJ before =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, before);
        ReleaseDC(window, dc);
        return size;
    }

    static bool Inside(const RECT& inner, const RECT& outer) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    }

    static std::string Describe(const RECT& r) {
        return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
               std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
    }

    static bool OnPage(const Control* c, const TabSheet* page) {
        for (const Control* p = c->Parent(); p; p = p->Parent())
            if (p == page) return true;
        return false;
    }

    struct Tabs {
        int rows;
        int itemsWidth;  // pixels, the items' widths added up
        int textWidth;   // pixels, the captions' widths added up
    };

    // Every tab whole, inside the tab control and clear of the others; every page
    // in the display area the tabs leave, with all its controls; the dialog on
    // the screen.
    Tabs CheckTabsAndPages(TOptionForm& f, const std::vector<std::wstring>& captions) {
        HWND tabs = f.PageControl.Handle();
        EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0),
                  static_cast<LRESULT>(captions.size()));
        RECT client{};
        GetClientRect(tabs, &client);
        std::vector<RECT> items;
        int itemsWidth = 0, textWidth = 0;
        for (size_t i = 0; i < captions.size(); ++i) {
            EXPECT_EQ(test::TabCaption(tabs, static_cast<int>(i)), captions[i]) << "tab " << i;
            RECT r{};
            EXPECT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r))) << i;
            EXPECT_TRUE(Inside(r, client))
                << "tab " << i << " " << Describe(r) << " in " << Describe(client);
            EXPECT_GE(r.right - r.left, TextSize(tabs, captions[i]).cx)
                << "tab " << i << " cuts its caption";
            for (size_t j = 0; j < items.size(); ++j) {
                RECT common{};
                EXPECT_FALSE(IntersectRect(&common, &r, &items[j]))
                    << "tabs " << j << " " << Describe(items[j]) << " and " << i << " "
                    << Describe(r);
            }
            items.push_back(r);
            itemsWidth += r.right - r.left;
            textWidth += TextSize(tabs, captions[i]).cx;
        }
        RECT display = client;
        SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
        MapWindowPoints(tabs, nullptr, reinterpret_cast<POINT*>(&display), 2);
        for (TabSheet* page : f.PageControl.Pages()) {
            f.PageControl.SetActivePage(page);
            test::PumpFor(50);
            const std::string name = Narrow(page->Name());
            RECT sheet{};
            GetWindowRect(page->Handle(), &sheet);
            EXPECT_TRUE(Inside(sheet, display))
                << name << " " << Describe(sheet) << " in " << Describe(display);
            int looked = 0;
            for (const Control* c : f.Controls()) {
                if (!c || !c->Handle() || !IsWindowVisible(c->Handle()) || !OnPage(c, page))
                    continue;
                ++looked;
                for (HWND w : {c->Handle(), c->ExtraWindow()}) {
                    RECT box{};
                    if (!w || !GetWindowRect(w, &box)) continue;
                    EXPECT_TRUE(Inside(box, display))
                        << name << ": " << Narrow(c->Name()) << " " << Describe(box)
                        << " outside the display area " << Describe(display);
                }
            }
            EXPECT_GT(looked, 0) << name << ": no control of the page was looked at";
        }
        RECT whole{};
        GetWindowRect(f.Handle(), &whole);
        MONITORINFO mi{sizeof mi};
        GetMonitorInfoW(MonitorFromWindow(f.Handle(), MONITOR_DEFAULTTOPRIMARY), &mi);
        EXPECT_TRUE(Inside(whole, mi.rcWork))
            << "the dialog " << Describe(whole) << " leaves the screen " << Describe(mi.rcWork);
        return Tabs{static_cast<int>(SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0)), itemsWidth,
                    textWidth};
    }

    static constexpr int kPages = 6;  // the dialog's own
    int dpi = 96;
};

// With the dialog's six pages the shipped languages' captions take at most two rows
// of tabs, every caption whole and every page with its room (CheckTabsAndPages), and
// the dialog grows by exactly the rows beyond the first, counted once it has
// widened to its texts; the long language wraps, which shows the wrap is seen.
TEST_F(OptionPagesFitTest, SixPagesTakeAtMostTwoRowsInEveryShippedLanguage) {
    bool wrapped = false;
    for (const Language& language : Languages()) {
        SCOPED_TRACE(Narrow(language.name));
        ASSERT_NO_FATAL_FAILURE(Use(language, {}));
        TOptionForm& f = OpenShown<TOptionForm>();
        const auto [rows, itemsWidth, textWidth] = CheckTabsAndPages(f, language.captions);
        ASSERT_EQ(f.PageControl.Pages().size(), static_cast<size_t>(kPages));
        std::cout << dpi << " DPI, six pages, " << Narrow(language.name) << ": " << rows
                  << " row(s), "
                  << "items " << itemsWidth << " px, captions " << textWidth << " px, client "
                  << f.ClientWidth() << "x" << f.ClientHeight() << "\n";
        EXPECT_EQ(f.ClientHeight(), 420 + f.PageControl.ExtraRowsHeight());
        EXPECT_EQ(f.PageControl.ExtraRowsHeight() > 0, rows > 1);
        if (language.name.rfind(L"Longwinded", 0) == 0)
            wrapped = rows > 1;
        else
            EXPECT_LE(rows, 2);
        f.ActionCancelExecute();
        form.reset();
    }
    EXPECT_TRUE(wrapped) << "the long language's captions took one row: no wrap was seen";
}

// Seven pages, the added one carrying the widest caption of all the
// languages: the tabs wrap, every caption stays whole and every page keeps the
// room its controls need, the dialog growing by the rows the tabs take.
TEST_F(OptionPagesFitTest, SevenPagesWithTheLongestCaptionShowEveryCaptionAndEveryPageWhole) {
    const std::vector<Language> languages = Languages();
    std::vector<std::pair<int, std::wstring>> widths;
    {
        TOptionForm& f = OpenShown<TOptionForm>();
        for (const Language& language : languages)
            for (const std::wstring& caption : language.captions)
                widths.emplace_back(TextSize(f.PageControl.Handle(), caption).cx, caption);
        f.ActionCancelExecute();
        form.reset();
    }
    std::sort(widths.rbegin(), widths.rend());
    const std::vector<std::wstring> extra = {widths[0].second};
    std::cout << dpi << " DPI, the widest caption: " << Narrow(extra[0]) << " (" << widths[0].first
              << " px)\n";
    int mostRows = 0;
    for (const Language& language : languages) {
        SCOPED_TRACE(Narrow(language.name));
        ASSERT_NO_FATAL_FAILURE(Use(language, extra));
        SevenPageForm& f = OpenShown<SevenPageForm>();
        std::vector<std::wstring> captions = language.captions;
        captions.insert(captions.end(), extra.begin(), extra.end());
        const auto [rows, itemsWidth, textWidth] = CheckTabsAndPages(f, captions);
        mostRows = std::max(mostRows, rows);
        std::cout << dpi << " DPI, seven pages, " << Narrow(language.name) << ": " << rows
                  << " row(s), "
                  << "items " << itemsWidth << " px, captions " << textWidth << " px, client "
                  << f.ClientWidth() << "x" << f.ClientHeight() << "\n";
        RECT whole{};
        GetWindowRect(f.Handle(), &whole);
        test::Screenshot("seven-pages-" + std::to_string(dpi) + "-" +
                             Narrow(language.name.substr(0, language.name.find(L" - "))),
                         &whole);
        f.ActionCancelExecute();
        form.reset();
    }
    EXPECT_GT(mostRows, 1)
        << "the seven tabs never wrapped: the display area after a wrap was not looked at";
}

// Each page as the user sees it, for a person to look at.
TEST_F(OptionFormTest, EveryPageShowsItsControls) {
    AddWave(dir / L"Music\\Waves.wav");
    test::WriteFileBytes(dir / L"Music\\Info\\MusicInfo-1033.dat",
                         "Waves.wav=Waves on a quiet shore.\r\n");
    WriteSettings("MusicFile=Waves.wav\r\n");
    TOptionForm& f = Open();
    f.Show();
    ASSERT_TRUE(test::PumpUntil([&] { return f.Visible(); }, 5000));
    const char* names[] = {"options-general",  "options-music",        "options-screen-saver",
                           "options-language", "options-short-breaks", "options-working-day"};
    ASSERT_EQ(f.PageControl.Pages().size(), std::size(names));
    for (int page = 0; page < static_cast<int>(std::size(names)); ++page) {
        f.PageControl.SetActivePageIndex(page);
        test::PumpFor(300);
        int onPage = 0;
        for (const Control* c : f.Controls()) {
            if (c->Parent() != f.PageControl.Pages()[page] || !c->Visible()) continue;
            ++onPage;
            EXPECT_TRUE(IsWindowVisible(c->Handle())) << Narrow(c->Name());
        }
        EXPECT_GT(onPage, 0) << names[page] << ": no control of the page was looked at";
        test::Screenshot(names[page]);
    }
}

// The switches of time away and presentations fit their boxes in every shipped
// language: the check mark, its gap and the text, measured with the page's font.
TEST_F(OptionFormTest, TheNewSwitchesFitTheirBoxesInEveryShippedLanguage) {
    const std::wstring shipped = ShippedLanguageDir();
    StringList files;
    ListFiles(shipped, files, L"*.ini");
    ASSERT_EQ(files.size(), 7u) << "run through ctest";
    for (const auto& file : files) {
        ASSERT_TRUE(CopyFileW((shipped + file).c_str(), (GetLanguageDir() + file).c_str(), FALSE));
        texts.Switch(file.substr(0, file.size() - 4));
        TOptionForm& f = Open();
        for (CheckBox* box : {&f.General.CBAwayAsRest, &f.General.CBHoldForPresentations,
                              &f.WorkingDay.CBKeepRecord,
                              &f.ShortBreaks.CBMicroBreaks, &f.ShortBreaks.CBMicroSound,
                              &f.WorkingDay.CBHoldForMeetings, &f.WorkingDay.CBWorkHours}) {
            HWND window = box->Handle();
            ASSERT_NE(window, nullptr);
            HDC dc = GetDC(window);
            HGDIOBJ before =
                SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
            const std::wstring text = box->Caption();
            SIZE size{};
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
            SelectObject(dc, before);
            ReleaseDC(window, dc);
            RECT client{};
            GetClientRect(window, &client);
            const int mark = GetSystemMetrics(SM_CXMENUCHECK) + 6;
            EXPECT_NE(text, L"") << test::Narrow(file);
            EXPECT_LE(mark + size.cx, client.right)
                << test::Narrow(file) << ": " << test::Narrow(text);
        }
        f.ActionCancelExecute();
    }
}

}  // namespace
