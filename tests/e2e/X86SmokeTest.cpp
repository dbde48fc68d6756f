// The shipped 32-bit programs, each started once from a temporary installation
// folder. This machine runs them through qemu's i386 emulation, where one process
// start takes a minute or more; this 64-bit program watches and drives their
// windows at native speed through the shared wineserver.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

// A 32-bit process start under the emulation takes 55-90 s on an idle machine and
// several minutes on a busy one.
constexpr int StartMs = 8 * 60 * 1000;
constexpr int ExitMs = 2 * 60 * 1000;

std::wstring X86Dist() {
    const std::wstring unixDist = test::EnvVar(L"TARVEL_X86_DIST");
    if (unixDist.empty() || unixDist == L"/") return L"";
    std::wstring dist = test::UnixToWindowsPath(unixDist);
    if (dist.back() != L'\\') dist += L'\\';
    return dist;
}

bool IsWow64(const test::Process& process) {
    BOOL wow64 = FALSE;
    return IsWow64Process(process.handle.get(), &wow64) && wow64;
}

// Printed, never checked: how long the emulation took.
void PrintSeconds(const char* what, ULONGLONG since) {
    std::printf("[ figure   ] %s after %.1f s\n", what, (GetTickCount64() - since) / 1000.0);
}

HWND FirstWindow(const std::wstring& className, DWORD pid) {
    auto found = test::FindTopWindows(className, L"", pid);
    return found.empty() ? nullptr : found.front();
}

class X86Program : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring dist = X86Dist();
        ASSERT_FALSE(dist.empty()) << "TARVEL_X86_DIST is not set: run the tests through ctest";
        ASSERT_TRUE(test::PathExists(dist + L"Tarvel.exe")) << test::Narrow(dist);
        test::CopyTree(dist, dir.Path());
        test::Xdo("mousemove 400 300");
    }
    void TearDown() override { process.Kill(); }

    test::TempDir dir;
    test::Process process;
};

TEST_F(X86Program, TarvelShowsItsTrayIconAndSavesItsSettingsOnClose) {
    const std::wstring settings = test::UserSettingsFile(dir.Path());
    // No automatic update check: it would start a third 32-bit process.
    test::WriteFileBytes(settings, "[Settings]\r\nAutoUpdate=0\r\nAutoRun=0\r\nWorkPeriod=30\r\n");
    const std::string emptyTray = test::EmptyTrayPicture();

    const ULONGLONG started = GetTickCount64();
    process = test::StartProcess(dir / L"Tarvel.exe");
    ASSERT_TRUE(process.handle);
    EXPECT_TRUE(IsWow64(process)) << "not a 32-bit process";
    HWND app = test::WaitForTarvelWindow(process.id, StartMs);
    ASSERT_NE(app, nullptr) << "no TApplication window; running: " << process.Running();
    PrintSeconds("32-bit Tarvel.exe: its window", started);
    EXPECT_FALSE(IsWindowVisible(app));
    EXPECT_TRUE(test::WaitUntil([&] { return test::TrayPicture() != emptyTray; }, 60000))
        << "no tray icon";
    PrintSeconds("32-bit Tarvel.exe: its tray icon", started);
    test::Screenshot("x86-tarvel");

    const ULONGLONG closed = GetTickCount64();
    PostMessageW(app, WM_CLOSE, 0, 0);
    ASSERT_TRUE(process.WaitForExit(ExitMs));
    PrintSeconds("32-bit Tarvel.exe: its exit", closed);
    EXPECT_EQ(process.ExitCode(), 0u);
    const std::string text = test::ReadFileBytes(settings);
    // Keys this test did not write show the program wrote the file.
    EXPECT_NE(text.find("\r\nAlertMethod="), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nWorkPeriod=30\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nAutoUpdate=0\r\n"), std::string::npos) << text;
}

TEST_F(X86Program, ScreenSaverCoversTheScreenAndEndsOnAKeyPress) {
    test::Xdo("mousemove 512 384");
    const ULONGLONG started = GetTickCount64();
    process = test::StartProcess(dir / L"Tarvel.scr", L"/S");
    ASSERT_TRUE(process.handle);
    EXPECT_TRUE(IsWow64(process)) << "not a 32-bit process";
    HWND window = nullptr;
    ASSERT_TRUE(test::WaitUntil(
        [&] { return (window = FirstWindow(L"TarvelScreenSaver", process.id)) != nullptr; },
        StartMs))
        << "no saver window; running: " << process.Running();
    PrintSeconds("32-bit Tarvel.scr: its window", started);
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
    EXPECT_EQ(rect.top, GetSystemMetrics(SM_YVIRTUALSCREEN));
    EXPECT_EQ(rect.right - rect.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(rect.bottom - rect.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Keys reach it once Wine has moved the X focus to its window.
    ASSERT_TRUE(test::WaitUntil([&] { return test::HasKeyboard(window); }, 60000))
        << "the saver never got the keyboard";
    test::Screenshot("x86-screensaver");

    const ULONGLONG pressed = GetTickCount64();
    ASSERT_TRUE(test::Xdo("key a"));
    ASSERT_TRUE(process.WaitForExit(ExitMs)) << "a key press did not end it";
    PrintSeconds("32-bit Tarvel.scr: its exit", pressed);
    EXPECT_EQ(process.ExitCode(), 0u);
}

}  // namespace
