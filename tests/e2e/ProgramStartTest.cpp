// Runs the real Tarvel.exe from a temporary installation folder, as a user would.
#include <gtest/gtest.h>

#include "foundation/Identity.h"
#include "foundation/LogonEntry.h"
#include "tests/support/TestSupport.h"

namespace {

class TarvelProgram : public ::testing::Test {
protected:
    void SetUp() override { test::CopyInstallation(dir); }
    void TearDown() override {
        for (auto* p : {&first, &second}) p->Kill();
        RegDeleteKeyValueW(HKEY_CURRENT_USER, RunKeyPath, L"Tarvel.exe");
    }
    std::wstring Exe() const { return dir / L"Tarvel.exe"; }
    std::wstring SettingsPath() const { return test::UserSettingsFile(dir.Path()); }
    HWND AppWindow(DWORD pid) const { return test::WaitForTarvelWindow(pid); }

    test::TempDir dir;
    test::Process first, second;
};

TEST_F(TarvelProgram, SecondStartEndsAtOnceAndCloseMessageSavesSettings) {
    first = test::StartProcess(Exe());
    ASSERT_TRUE(first.handle);
    HWND app = AppWindow(first.id);
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(GetWindowLongPtrW(app, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(IsWindowVisible(app));

    second = test::StartProcess(Exe());
    ASSERT_TRUE(second.handle);
    // Its windows are looked for while it runs: once it has ended, none can be found.
    bool secondWindow = false;
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            secondWindow = secondWindow || !test::FindTopWindows(identity::ApplicationClass,
                                                                 identity::TarvelTitle, second.id)
                                                .empty();
            return !second.Running();
        },
        15000));
    EXPECT_EQ(second.ExitCode(), 0u);
    EXPECT_FALSE(secondWindow) << "the second Tarvel made its window";
    EXPECT_TRUE(first.Running());

    DWORD_PTR answer = 99;
    ASSERT_TRUE(SendMessageTimeoutW(app, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 15000, &answer));
    EXPECT_EQ(answer, 0u);
    EXPECT_TRUE(first.WaitForExit(15000));

    const std::string text = test::ReadFileBytes(SettingsPath());
    const char* keys[] = {
        "AlertMethod=", "AutoRun=",    "AutoUpdate=",  "CanInterrupt=", "Language=",  "MusicFile=",
        "PlayMethod=",  "RestPeriod=", "ScreenSaver=", "SSMethod=",     "WorkPeriod="};
    size_t at = text.find("[Settings]\r\n");
    ASSERT_NE(at, std::string::npos) << text;
    for (const char* key : keys) {
        size_t next = text.find(std::string("\r\n") + key, at);
        ASSERT_NE(next, std::string::npos) << key << " in " << text;
        // Each key follows the one before it on the next line.
        EXPECT_EQ(text.find("\r\n", at + 1), next) << key;
        at = next + 2;
    }
    EXPECT_NE(text.find("AlertMethod=3\r\nAutoRun=1\r\n"), std::string::npos);

    wchar_t data[1024];
    DWORD size = sizeof data;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, RunKeyPath, L"Tarvel.exe", RRF_RT_REG_SZ, nullptr,
                           data, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(data), L"\"" + Exe() + L"\"");
}

TEST_F(TarvelProgram, KeepsTheSettingsTheFileHeld) {
    test::WriteFileBytes(SettingsPath(),
                         "[Settings]\r\nAutoRun=0\r\nWorkPeriod=25\r\nLanguage=Nowhere\r\n"
                         "[Update]\r\nLastUpdate=garbage\r\n");
    first = test::StartProcess(Exe());
    HWND app = AppWindow(first.id);
    ASSERT_NE(app, nullptr);
    PostMessageW(app, WM_CLOSE, 0, 0);
    ASSERT_TRUE(first.WaitForExit(15000));
    const std::string text = test::ReadFileBytes(SettingsPath());
    EXPECT_NE(text.find("AutoRun=0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("WorkPeriod=25\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Language=Nowhere\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("LastUpdate=garbage"), std::string::npos) << text;
    wchar_t data[1024];
    DWORD size = sizeof data;
    EXPECT_NE(RegGetValueW(HKEY_CURRENT_USER, RunKeyPath, L"Tarvel.exe", RRF_RT_REG_SZ, nullptr,
                           data, &size),
              ERROR_SUCCESS);
}

TEST_F(TarvelProgram, UnwritableSettingsStillEndTheProgram) {
    CreateDirectoryW(SettingsPath().c_str(), nullptr);
    first = test::StartProcess(Exe());
    HWND app = AppWindow(first.id);
    ASSERT_NE(app, nullptr);
    PostMessageW(app, WM_CLOSE, 0, 0);
    // The error box names the file; dismiss it as the user would.
    // The box may be found before its text is in place: wait for both.
    HWND box = test::WaitForMessageBox(first.id);
    ASSERT_NE(box, nullptr) << "no error box";
    wchar_t text[512] = L"";
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    EXPECT_NE(std::wstring(text).find(L"Unable to write to " + SettingsPath()), std::wstring::npos)
        << test::Narrow(text);
    const test::MessageBoxContents shown = test::ReadMessageBox(box);
    EXPECT_EQ(shown.icon, test::BoxIcon::Error);
    EXPECT_EQ(shown.buttons, test::OkButton);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(first.WaitForExit(15000));
    EXPECT_NE(RegGetValueW(HKEY_CURRENT_USER, RunKeyPath, L"Tarvel.exe", RRF_RT_REG_SZ, nullptr,
                           nullptr, nullptr),
              ERROR_SUCCESS)
        << "the Run value was written although the settings were not";
}

TEST_F(TarvelProgram, CloseMessageDuringTheStartUpBoxEndsTheProgramAfterIt) {
    // Another program holds F4: start-up says so in a box.
    test::HeldHotKey other(VK_F4);
    ASSERT_TRUE(other.Held());
    test::WriteFileBytes(SettingsPath(), "[Settings]\r\nWorkPeriod=12\r\nAutoRun=0\r\n");
    first = test::StartProcess(Exe());
    HWND app = AppWindow(first.id);
    ASSERT_NE(app, nullptr);
    HWND box = test::WaitForMessageBox(first.id);
    ASSERT_NE(box, nullptr) << "no box at start-up";
    test::Screenshot("startup-hotkey-box");
    // The Updater (or the end of the session) asks Tarvel to close meanwhile.
    DWORD_PTR answer = 99;
    ASSERT_TRUE(SendMessageTimeoutW(app, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 15000, &answer));
    EXPECT_EQ(answer, 0u);
    Sleep(500);
    EXPECT_TRUE(first.Running()) << "closed in the middle of its start-up";
    EXPECT_TRUE(IsWindowVisible(box));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(first.WaitForExit(15000));
    EXPECT_EQ(first.ExitCode(), 0u);
    EXPECT_NE(test::ReadFileBytes(SettingsPath()).find("WorkPeriod=12\r\n"), std::string::npos);
}

}  // namespace
