// Runs the real Tarvel.scr the ways Windows and Tarvel start it: full screen,
// as a preview inside a window, for its settings, and through the shell.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BuildConfig.h"
#include "foundation/Paths.h"
#include "foundation/Shell.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr wchar_t SaverClass[] = L"TarvelScreenSaver";

std::wstring SaverFile() { return test::DistDir() + L"Tarvel.scr"; }

std::wstring Decimal(HWND window) { return std::to_wstring(reinterpret_cast<UINT_PTR>(window)); }

HWND FirstWindow(const std::wstring& className, DWORD pid) {
    auto found = test::FindTopWindows(className, L"", pid);
    return found.empty() ? nullptr : found.front();
}

RECT VirtualScreen() {
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN),
            y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::vector<COLORREF> Pixels(const std::vector<POINT>& points) {
    std::vector<COLORREF> colours;
    HDC screen = GetDC(nullptr);
    for (POINT p : points) colours.push_back(GetPixel(screen, p.x, p.y));
    ReleaseDC(nullptr, screen);
    return colours;
}

// A 3 x 3 grid over the rectangle.
std::vector<POINT> Grid(const RECT& r) {
    std::vector<POINT> points;
    for (int row = 1; row <= 3; ++row)
        for (int column = 1; column <= 3; ++column)
            points.push_back(
                {r.left + (r.right - r.left) * column / 4, r.top + (r.bottom - r.top) * row / 4});
    return points;
}

// Near the corners, where the message never wanders: the field alone.
std::vector<POINT> Corners(const RECT& r) {
    const int dx = (r.right - r.left) / 50, dy = (r.bottom - r.top) / 50;
    return {{r.left + dx, r.top + dy},
            {r.right - dx, r.top + dy},
            {r.right - dx, r.bottom - dy},
            {r.left + dx, r.bottom - dy}};
}

std::string Hex(const std::vector<COLORREF>& colours) {
    std::string text;
    char one[16];
    for (COLORREF c : colours) {
        snprintf(one, sizeof one, " %06lx", static_cast<unsigned long>(c));
        text += one;
    }
    return text;
}

// Calm greens and blues: red is the weakest channel and nothing is near black.
bool IsCalmColour(COLORREF c) {
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    return r < g && r <= b && r + g + b > 150;
}

using test::HasKeyboard;

std::wstring VersionString(const std::wstring& file, const wchar_t* name) {
    DWORD ignored = 0;
    std::vector<BYTE> data(GetFileVersionInfoSizeW(file.c_str(), &ignored));
    if (data.empty() ||
        !GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(data.size()), data.data()))
        return L"";
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904E4\\") + name;
    if (!VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
        return L"";
    return std::wstring(value, length ? length - 1 : 0);
}

TEST(ScreenSaverFile, IsStagedWithItsVersionIconAndListName) {
    const std::wstring file = SaverFile();
    ASSERT_TRUE(test::PathExists(file)) << test::Narrow(file);
    EXPECT_EQ(VersionString(file, L"OriginalFilename"), L"Tarvel.scr");
    EXPECT_EQ(VersionString(file, L"FileVersion"), test::Widen(TARVEL_VERSION_TEXT));
    EXPECT_GE(ExtractIconExW(file.c_str(), -1, nullptr, nullptr, 0), 1u);
    // Windows lists a screen saver by its string 1.
    UniqueHModule module(LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(module);
    wchar_t name[64] = L"";
    LoadStringW(module.get(), 1, name, 64);
    EXPECT_STREQ(name, L"Tarvel");
}

// Always runs: a test that fails half-way must not leave a saver covering the screen.
struct ProcessGuard {
    test::Process& process;
    ~ProcessGuard() { process.Kill(); }
};

class FullScreenSaver : public ::testing::Test {
protected:
    void SetUp() override {
        // The pointer rests in the middle, as it would when the work period ends.
        test::Xdo("mousemove 512 384");
        Start();
    }
    void TearDown() override { saver.Kill(); }

    void Start() {
        saver = test::StartProcess(SaverFile(), L"/S");
        ASSERT_TRUE(saver.handle) << "cannot start " << test::Narrow(SaverFile());
        ASSERT_TRUE(
            test::WaitUntil([&] { return (window = FirstWindow(SaverClass, saver.id)); }, 15000));
        ASSERT_TRUE(test::WaitUntil([&] { return HasKeyboard(window); }, 15000));
    }
    bool Ends() { return saver.WaitForExit(15000); }
    // Long enough for Wine to deliver the input several times over; what ends the
    // saver does so within milliseconds.
    bool StaysUp() {
        test::PumpFor(1500);
        return saver.Running();
    }

    test::Process saver;
    HWND window = nullptr;
};

TEST_F(FullScreenSaver, CoversEveryMonitorOnTopWithADriftingCalmField) {
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_TRUE(SameRect(rect, VirtualScreen()))
        << rect.left << "," << rect.top << " " << rect.right << "x" << rect.bottom;
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_FALSE(GetWindowLongPtrW(window, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME));

    // Painted: the whole field in calm colours (the message included, which is a
    // pale tint of the field).
    std::vector<COLORREF> colours;
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            colours = Pixels(Grid(rect));
            return std::all_of(colours.begin(), colours.end(), IsCalmColour);
        },
        15000))
        << "pixels (0xBBGGRR):" << Hex(colours);
    test::Screenshot("screensaver");

    // And the field drifts on its own.
    const std::vector<COLORREF> before = Pixels(Corners(rect));
    EXPECT_TRUE(test::WaitUntil([&] { return Pixels(Corners(rect)) != before; }, 30000))
        << "corners stay" << Hex(before);
    EXPECT_TRUE(saver.Running());
}

TEST_F(FullScreenSaver, HidesThePointer) {
    CURSORINFO info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(test::WaitUntil(
        [&] { return GetCursorInfo(&info) && !(info.flags & CURSOR_SHOWING); }, 15000));
}

struct InputCase {
    const char* what;
    const char* command;  // xdotool, run after the saver has the foreground
    bool ends;
};

TEST(FullScreenSaverInput, EndsOnDeliberateInputOnly) {
    const InputCase cases[] = {
        {"key press", "xdotool key a", true},
        {"system key (F10)", "xdotool key F10", true},
        {"left click", "xdotool click 1", true},
        {"right click", "xdotool click 3", true},
        {"small jitter",
         "xdotool mousemove_relative -- 3 2 && sleep 0.1 && xdotool mousemove_relative -- -5 1 && "
         "sleep 0.1 && xdotool mousemove_relative -- 4 -4",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::Xdo("mousemove 512 384");
        test::Process saver = test::StartProcess(SaverFile(), L"/S");
        ProcessGuard guard{saver};
        HWND window = nullptr;
        ASSERT_TRUE(test::WaitUntil(
            [&] {
                window = FirstWindow(SaverClass, saver.id);
                return window && HasKeyboard(window);
            },
            15000));
        ASSERT_TRUE(test::RunUnixChecked(c.command).Ok());
        if (c.ends) {
            EXPECT_TRUE(saver.WaitForExit(15000));
            EXPECT_EQ(saver.ExitCode(), 0u);
        } else {
            test::PumpFor(1500);
            EXPECT_TRUE(saver.Running());
        }
    }
}

TEST_F(FullScreenSaver, SmallMovesKeepItAndALargeMoveEndsIt) {
    for (const char* jitter : {"3 2", "-- -4 3", "2 -5", "-- -1 -1"}) {
        ASSERT_TRUE(test::Xdo(std::string("mousemove_relative ") + jitter));
    }
    EXPECT_TRUE(StaysUp());
    ASSERT_TRUE(test::Xdo("mousemove_relative 60 40"));
    EXPECT_TRUE(Ends());
}

TEST_F(FullScreenSaver, TheReleaseOfAHotKeyDoesNotEndIt) {
    // As Tarvel's F4 ends a rest: the hot key takes the key press, the saver sees
    // only the release.
    ASSERT_TRUE(RegisterHotKey(nullptr, 1, 0, VK_F4));
    ASSERT_TRUE(test::Xdo("key F4"));
    MSG msg;
    const bool gotHotKey = test::WaitUntil(
        [&] { return PeekMessageW(&msg, nullptr, WM_HOTKEY, WM_HOTKEY, PM_REMOVE) != FALSE; },
        15000);
    UnregisterHotKey(nullptr, 1);
    ASSERT_TRUE(gotHotKey);
    EXPECT_TRUE(StaysUp());
}

TEST_F(FullScreenSaver, EndsWhenAskedToClose) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(Ends());
    EXPECT_EQ(saver.ExitCode(), 0u);
}

TEST_F(FullScreenSaver, ASecondOneEndsAtOnceAndLeavesTheFirst) {
    test::Process second = test::StartProcess(SaverFile(), L"/S");
    ProcessGuard guard{second};
    ASSERT_TRUE(second.handle);
    EXPECT_TRUE(second.WaitForExit(15000));
    EXPECT_EQ(second.ExitCode(), 0u);
    EXPECT_EQ(test::FindTopWindows(SaverClass, L"").size(), 1u);
    EXPECT_TRUE(saver.Running());
}

// A top-level window of the test that plays the options dialog's preview panel.
class HostWindow {
public:
    HostWindow() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        wc.lpszClassName = L"SaverTestHost";
        RegisterClassExW(&wc);
        window_.reset(CreateWindowExW(0, wc.lpszClassName, L"Preview host",
                                      WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 320, 260, nullptr,
                                      nullptr, wc.hInstance, nullptr));
    }
    HWND Get() const { return window_.get(); }
    void Destroy() { window_.reset(); }

private:
    UniqueHWnd window_;
};

// The preview once it is up (it can be found while still being created).
HWND VisiblePreview(HWND host) {
    HWND child = FindWindowExW(host, nullptr, SaverClass, nullptr);
    return child && IsWindowVisible(child) ? child : nullptr;
}

struct PreviewEnd {
    const char* what;
    const wchar_t* format;  // how the handle is passed
    bool closeChild;        // the options dialog closes the preview; else the host goes
};

TEST(ScreenSaverPreview, SitsInsideTheGivenWindowAndEndsWithIt) {
    const PreviewEnd cases[] = {
        {"host destroyed, \"/P <hwnd>\"", L"/P ", false},
        {"host destroyed, \"/p:<hwnd>\"", L"/p:", false},
        {"preview sent WM_CLOSE", L"/P ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostWindow host;
        ASSERT_TRUE(host.Get());
        test::Process saver = test::StartProcess(SaverFile(), c.format + Decimal(host.Get()));
        ProcessGuard guard{saver};
        HWND child = nullptr;
        ASSERT_TRUE(test::PumpUntil([&] { return (child = VisiblePreview(host.Get())); }, 15000));
        DWORD owner = 0;
        GetWindowThreadProcessId(child, &owner);
        EXPECT_EQ(owner, saver.id);
        EXPECT_TRUE(GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD);
        RECT hostArea{}, childRect{};
        GetClientRect(host.Get(), &hostArea);
        GetWindowRect(child, &childRect);
        MapWindowPoints(nullptr, host.Get(), reinterpret_cast<POINT*>(&childRect), 2);
        EXPECT_TRUE(SameRect(childRect, hostArea));
        EXPECT_EQ(FirstWindow(SaverClass, saver.id), nullptr) << "a full-screen window as well";

        if (c.closeChild) {
            SendMessageW(child, WM_CLOSE, 0, 0);
        } else {
            host.Destroy();
        }
        EXPECT_TRUE(test::PumpUntil([&] { return !saver.Running(); }, 15000));
        EXPECT_EQ(saver.ExitCode(), 0u);
    }
}

TEST(ScreenSaverPreview, FollowsTheSizeOfItsWindow) {
    HostWindow host;
    test::Process saver = test::StartProcess(SaverFile(), L"/P " + Decimal(host.Get()));
    ProcessGuard guard{saver};
    HWND child = nullptr;
    ASSERT_TRUE(test::PumpUntil([&] { return (child = VisiblePreview(host.Get())); }, 15000));
    SetWindowPos(host.Get(), nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    RECT hostArea{}, childArea{};
    GetClientRect(host.Get(), &hostArea);
    EXPECT_TRUE(test::PumpUntil(
        [&] {
            GetClientRect(child, &childArea);
            return SameRect(childArea, hostArea);
        },
        15000))
        << childArea.right << "x" << childArea.bottom;
}

struct SettingsCase {
    const char* what;
    bool owned;                // a window of the test owns the box
    const wchar_t* arguments;  // followed by the owner's handle when owned
    bool throughTarvel;        // started by ConfigureScreenSaver, as the options dialog does
};

TEST(ScreenSaverSettings, SaysThereAreNoneAndEndsWhenDismissed) {
    const SettingsCase cases[] = {
        {"ConfigureScreenSaver", true, nullptr, true},
        {"\"/c:<hwnd>\"", true, L"/c:", false},
        {"\"/C\" without owner", false, L"/C", false},
        {"no argument", false, L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostWindow host;
        const HWND owner = c.owned ? host.Get() : nullptr;
        test::Process saver;
        ProcessGuard guard{saver};
        HWND box = nullptr;
        DWORD pid = 0;
        if (c.throughTarvel) {
            ConfigureScreenSaver(SaverFile(), owner);
            // Started without a handle for us: find its box by owner instead.
            ASSERT_TRUE(test::PumpUntil(
                [&] {
                    for (HWND w : test::FindTopWindows(L"#32770", L"Tarvel"))
                        if (GetWindow(w, GW_OWNER) == owner && IsWindowVisible(w)) box = w;
                    return box != nullptr;
                },
                15000));
            GetWindowThreadProcessId(box, &pid);
            saver.handle.reset(OpenProcess(
                SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, pid));
            saver.id = pid;
        } else {
            std::wstring arguments = c.arguments;
            if (c.owned) arguments += Decimal(owner);
            saver = test::StartProcess(SaverFile(), arguments);
            ASSERT_TRUE(test::PumpUntil(
                [&] {
                    box = FirstWindow(L"#32770", saver.id);
                    return box && IsWindowVisible(box);
                },
                15000));
        }
        wchar_t caption[256] = L"", text[512] = L"";
        GetWindowTextW(box, caption, 256);
        GetDlgItemTextW(box, 0xFFFF, text, 512);
        EXPECT_STREQ(caption, L"Tarvel");
        EXPECT_NE(std::wstring(text).find(L"no settings"), std::wstring::npos)
            << test::Narrow(text);
        const test::MessageBoxContents shown = test::ReadMessageBox(box);
        EXPECT_EQ(shown.icon, test::BoxIcon::Information);
        EXPECT_EQ(shown.buttons, test::OkButton);
        EXPECT_EQ(GetWindow(box, GW_OWNER), owner);
        if (owner) {
            EXPECT_FALSE(IsWindowEnabled(owner)) << "the box is modal to its owner";
        }
        EXPECT_EQ(FirstWindow(SaverClass, saver.id), nullptr);

        PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(test::PumpUntil([&] { return !saver.Running(); }, 15000));
        EXPECT_EQ(saver.ExitCode(), 0u);
        if (owner) {
            EXPECT_TRUE(IsWindowEnabled(owner));
        }
    }
}

// Through the shell's "open" verb, as Tarvel's alert runs it, from the folder
// where Windows keeps its screen savers.
class SystemScreenSaver : public ::testing::Test {
protected:
    void SetUp() override {
        installed = GetScreenSaverDir() + L"TarvelShellTest.scr";
        ASSERT_TRUE(CopyFileW(SaverFile().c_str(), installed.c_str(), FALSE));
    }
    void TearDown() override {
        SetWaitSliceObserver(nullptr);
        // A saver left behind by a failure would keep the file busy.
        for (HWND w : test::FindTopWindows(SaverClass, L"")) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
            if (process) {
                TerminateProcess(process.get(), 1);
                WaitForSingleObject(process.get(), 5000);
            }
        }
        DeleteFileW(installed.c_str());
    }

    std::wstring installed;
};

struct ShellRun {
    static inline ULONGLONG deadline = 0;
    static inline bool pressed = false;
    static inline bool timedOut = false;

    // Called between the wait slices of RunScreenSaver: the user comes back once
    // the saver is up; a saver that never shows or never ends is closed.
    static void Observe() {
        HWND window = FirstWindow(SaverClass, 0);
        if (window && !pressed && HasKeyboard(window)) {
            pressed = true;
            test::Xdo("key space");
        }
        if (GetTickCount64() > deadline && !timedOut) {
            timedOut = true;
            for (HWND w : test::FindTopWindows(SaverClass, L"")) PostMessageW(w, WM_CLOSE, 0, 0);
        }
    }
};

TEST_F(SystemScreenSaver, RunScreenSaverWaitsUntilTheUserEndsIt) {
    test::Xdo("mousemove 512 384");
    ShellRun::deadline = GetTickCount64() + 30000;
    ShellRun::pressed = ShellRun::timedOut = false;
    SetWaitSliceObserver(&ShellRun::Observe);
    bool ended = false;
    RunScreenSaver(installed, ended);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(ShellRun::pressed) << "the saver never had the keyboard";
    EXPECT_FALSE(ShellRun::timedOut) << "the key press did not end it";
    EXPECT_TRUE(test::FindTopWindows(SaverClass, L"").empty());
}

}  // namespace
