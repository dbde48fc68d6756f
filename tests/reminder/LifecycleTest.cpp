// Start-up and close while boxes wait in nested loops: what the user can still reach
// then must not restart the cycle.
#include "base/Errors.h"
#include "foundation/FileSystem.h"
#include "foundation/LogonEntry.h"
#include "foundation/Paths.h"
#include "tests/reminder/MainFormFixture.h"

#include <atomic>

namespace {

// What a user can do while a box is open: a tray double click (the options
// command), F4, and time passing.
class WhileABoxWaits : public MainFormTest {
protected:
    void DoEverythingWhileTheBoxIsOpen() {
        boxes.WhileOpen([this, tray = form->TrayIcon.CallbackWindow(),
                         trayMessage = form->TrayIcon.CallbackMessage(),
                         window = form->Handle()](HWND) {
            PostMessageW(tray, trayMessage, 0, WM_LBUTTONDBLCLK);
            PostMessageW(window, WM_HOTKEY, 0, 0);
            now += 10000;  // ten ticks fall due
            Sleep(1500);   // the box's loop handles all of it meanwhile
        });
    }
    int dialogs = 0;
};

TEST_F(WhileABoxWaits, ClosingWithAnUnwritableSettingsFileStartsNothing) {
    // At work the tray answers and ticks would start the rest; in a rest F4 would
    // start work.
    for (bool inRest : {false, true}) {
        form.reset();
        dialogs = 0;
        WriteSettings(std::string("WorkPeriod=") + (inRest ? "0" : "1") +
                      "\r\nRestPeriod=5\r\nAlertMethod=9\r\nCanInterrupt=1\r\n");
        Start();
        if (inRest) Tick();
        ASSERT_EQ(form->RestTimer.Enabled(), inRest);
        const int workLeft = form->Cycle.WorkLeft(), restLeft = form->Cycle.RestLeft();
        form->ShowOptionDialog = [this] { ++dialogs; };
        DoEverythingWhileTheBoxIsOpen();
        const size_t boxesBefore = boxes.Boxes().size();
        {
            // Held open without sharing, the file cannot be written (root ignores
            // read-only bits).
            UniqueFile held(CreateFileW(GetSettingsFileName().c_str(), GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(held);
            form->Close();
        }
        ASSERT_EQ(boxes.Boxes().size(), boxesBefore + 1) << inRest;
        EXPECT_EQ(boxes.Boxes().back().text,
                  SystemErrorMessage(L"Unable to write to " + GetSettingsFileName(),
                                     ERROR_SHARING_VIOLATION));
        EXPECT_NE(
            RegGetValueW(HKEY_CURRENT_USER, RunKeyPath, ExtractFileName(GetExeFileName()).c_str(),
                         RRF_RT_REG_SZ, nullptr, nullptr, nullptr),
            ERROR_SUCCESS)
            << inRest << ": the Run value was written although the settings were not";
        EXPECT_TRUE(form->Closed());
        EXPECT_EQ(form->Cycle.WorkLeft(), workLeft) << inRest << ": work went on counting";
        EXPECT_EQ(form->Cycle.RestLeft(), restLeft) << inRest << ": the rest went on counting";
        EXPECT_FALSE(form->WorkTimer.Enabled()) << inRest;
        EXPECT_FALSE(form->RestTimer.Enabled()) << inRest;
        EXPECT_EQ(dialogs, 0) << inRest << ": the tray opened the options dialog";
        EXPECT_FALSE(form->TrayIcon.IconVisible());
        EXPECT_FALSE(form->HotKeyRegistered());
    }
}

TEST_F(WhileABoxWaits, CloseRequestsDuringStartUpWaitForItsEnd) {
    WriteSettings("WorkPeriod=7\r\n");
    // Another window holds F4: start-up shows its box.
    test::HeldHotKey other(VK_F4);
    ASSERT_TRUE(other.Held());
    form = std::make_unique<TMainForm>(texts);
    form->ShowOptionDialog = [this] { ++dialogs; };
    std::atomic<bool> sawBox{false};
    boxes.WhileOpen([&, tray = form.get()](HWND) {
        sawBox = true;
        // The form's window exists by now: the box belongs to its creation.
        PostMessageW(tray->TrayIcon.CallbackWindow(), tray->TrayIcon.CallbackMessage(), 0,
                     WM_LBUTTONDBLCLK);
        PostMessageW(tray->Handle(), WM_CLOSE, 0, 0);
        Sleep(1000);
    });

    form->Create();
    other.Release();

    ASSERT_TRUE(sawBox);
    EXPECT_EQ(dialogs, 0);
    // The close came after start-up had finished, through the normal close path.
    EXPECT_TRUE(form->Closed());
    EXPECT_FALSE(form->ClosePending());
    EXPECT_FALSE(form->WorkTimer.Enabled());
    EXPECT_FALSE(form->MouseHook.Active());
    EXPECT_FALSE(form->KeyboardHook.Active());
    EXPECT_FALSE(form->TrayIcon.IconVisible());
    EXPECT_NE(test::ReadFileBytes(GetSettingsFileName()).find("WorkPeriod=7"), std::string::npos);
}

TEST_F(MainFormTest, TheIconAnswersOnceStartUpIsDone) {
    WriteSettings("WorkPeriod=7\r\n");
    Start();
    EXPECT_TRUE(form->TrayIcon.Enabled());
    EXPECT_TRUE(form->WorkTimer.Enabled());
}

}  // namespace
