#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/ApplicationWindow.h"
#include "foundation/FileSystem.h"
#include "foundation/Paths.h"
#include "foundation/Shell.h"
#include "tests/support/TestSupport.h"

namespace {

// Sets the system's screen saver for one test and restores it afterwards.
class SystemScreenSaver : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t old[MAX_PATH] = L"";
        GetPrivateProfileStringW(L"boot", L"SCRNSAVE.EXE", L"", old, MAX_PATH, L"system.ini");
        saved = old;
        file = GetScreenSaverDir() + L"TarvelTest.scr";
        test::WriteFileBytes(file, "MZ");
    }
    void TearDown() override {
        Set(saved);
        DeleteFileW(file.c_str());
    }
    static void Set(const std::wstring& value) {
        WritePrivateProfileStringW(L"boot", L"SCRNSAVE.EXE", value.c_str(), L"system.ini");
    }
    std::wstring saved, file;
};

TEST_F(SystemScreenSaver, FoundInTheScreenSaverFolder) {
    Set(file);
    const std::wstring name = GetCurrentScreenSaver();
    EXPECT_TRUE(name == L"TarvelTest.scr" || name == GetFileDisplayName(file)) << name;
    EXPECT_TRUE(FileExists(GetScreenSaverDir() + name));
    // The bare file name names the same file.
    Set(L"TarvelTest.scr");
    EXPECT_EQ(GetCurrentScreenSaver(), L"TarvelTest.scr");
}

TEST_F(SystemScreenSaver, OutsideTheFolderOrMissingGivesNothing) {
    test::TempDir dir;
    test::WriteFileBytes(dir / L"Elsewhere.scr", "MZ");
    Set(dir / L"Elsewhere.scr");
    EXPECT_EQ(GetCurrentScreenSaver(), L"");
    Set(GetScreenSaverDir() + L"Missing.scr");
    EXPECT_EQ(GetCurrentScreenSaver(), L"");
    Set(L"");
    EXPECT_EQ(GetCurrentScreenSaver(), L"");
}

TEST(FileDisplayName, UnknownPathComesBackUnchanged) {
    EXPECT_EQ(GetFileDisplayName(L"Q:\\no\\such\\file.scr"), L"Q:\\no\\such\\file.scr");
}

std::vector<std::pair<WPARAM, LPARAM>> systemCommands;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SYSCOMMAND) {
        systemCommands.emplace_back(wp, lp);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST(Monitor, OffThenOnSendsTheSameCommandToTheApplicationWindow) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MonitorProbe";
    RegisterClassW(&wc);
    HWND probe = CreateWindowW(L"MonitorProbe", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               wc.hInstance, nullptr);
    SetApplicationWindow(probe);
    systemCommands.clear();
    TurnMonitorOff();
    TurnMonitorOn();
    SetApplicationWindow(nullptr);
    DestroyWindow(probe);
    ASSERT_EQ(systemCommands.size(), 2u);
    EXPECT_EQ(systemCommands[0], std::make_pair(WPARAM(SC_MONITORPOWER), LPARAM(2)));
    EXPECT_EQ(systemCommands[1], std::make_pair(WPARAM(SC_MONITORPOWER), LPARAM(-1)));
}

TEST(ConfigureScreenSaver, CommandQuotesThePathAndNamesTheParent) {
    EXPECT_EQ(ConfigureScreenSaverCommand(L"C:\\W\\s.scr", reinterpret_cast<HWND>(1234)),
              L"\"C:\\W\\s.scr\" /C 1234");
}

}  // namespace

namespace {

int slices = 0;
void CountSlice() { ++slices; }
int ticks = 0;
// CALLBACK: a plain lambda has the wrong calling convention on 32-bit Windows.
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++ticks; }

std::wstring Sleeper() { return ExtractFilePath(GetExeFileName()) + test::Widen(SLEEPER_EXE); }

TEST(StartProgram, GivesTheStartedProcessOwnedOrNothing) {
    struct Case {
        const char* what;
        std::wstring commandLine;
        StartOptions options;
        bool started;
    };
    test::TempDir dir;
    const Case cases[] = {
        {"the command line alone", L"\"" + Sleeper() + L"\" 0", {}, true},
        // Named on its own, the program runs whatever the command line's first word says.
        {"the program named apart",
         L"\"" + (dir / L"Other.exe") + L"\" 0",
         {.program = Sleeper(), .folder = dir.Path(), .show = SW_HIDE},
         true},
        {"a missing program", L"\"" + (dir / L"Missing.exe") + L"\"", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UniqueProcess started = StartProgram(c.commandLine, c.options);
        ASSERT_EQ(static_cast<bool>(started), c.started);
        if (!c.started) continue;
        EXPECT_TRUE(started.thread);
        EXPECT_EQ(GetProcessId(started.process.get()), started.id);
        ASSERT_EQ(WaitForSingleObject(started.process.get(), 10000), WAIT_OBJECT_0);
        DWORD code = 0;
        ASSERT_TRUE(GetExitCodeProcess(started.process.get(), &code));
        EXPECT_EQ(code, 7u) << "the Sleeper ran";
    }
}

class ShellWait : public ::testing::Test {
protected:
    void SetUp() override {
        slices = 0;
        SetWaitSliceObserver(CountSlice);
    }
    void TearDown() override { SetWaitSliceObserver(nullptr); }
};

TEST_F(ShellWait, WaitsForTheProgramWhileHandlingMessages) {
    // A timer message must be handled while the started program runs.
    ticks = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 20, CountTick);
    const ULONGLONG start = GetTickCount64();
    EXPECT_TRUE(ShellExecuteAndWait(Sleeper(), L"600"));
    const ULONGLONG took = GetTickCount64() - start;
    KillTimer(nullptr, timer);
    EXPECT_GE(took, 550u);
    EXPECT_GE(slices, 5);
    EXPECT_GT(ticks, 0);
}

TEST_F(ShellWait, MissingFileFailsWithoutWaiting) {
    test::TempDir dir;
    bool ended = true;
    // The shell's own error box may appear: close it as a user would.
    std::atomic<bool> done{false};
    std::thread closer([&done] {
        while (!done) {
            for (HWND box : test::FindTopWindows(L"#32770", L"", GetCurrentProcessId()))
                PostMessageW(box, WM_COMMAND, IDOK, 0);
            Sleep(50);
        }
    });
    RunScreenSaver(dir / L"Missing.scr", ended);
    done = true;
    closer.join();
    EXPECT_FALSE(ended);
    EXPECT_EQ(slices, 0);
}

TEST_F(ShellWait, AQuitRequestEndsTheWait) {
    PostQuitMessage(3);
    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(ShellExecuteAndWait(Sleeper(), L"3000"));
    EXPECT_LT(GetTickCount64() - start, 2500u);
    // The quit request is still there for the outer message loop.
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace
