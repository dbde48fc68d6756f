// The veil on Wine's desktop, with real X input from xdotool: it covers, dims and
// counts without taking the foreground or the keyboard, and eats the click it calls
// its handler for.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/TypingWindow.h"
#include "ui/Veil.h"

namespace {

using test::Xdo;

using test::TypingWindow;

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

BOOL CALLBACK AddVeilWindow(HWND hwnd, LPARAM lp) {
    wchar_t name[64] = L"";
    GetClassNameW(hwnd, name, 64);
    if (std::wstring(name) == L"TarvelVeil")
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
    return TRUE;
}

// This thread's windows of the veil's class.
std::vector<HWND> VeilWindowsOfThisThread() {
    std::vector<HWND> found;
    EnumThreadWindows(GetCurrentThreadId(), AddVeilWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// "#RRGGBB" of one screen pixel.
std::string PixelAt(POINT p) {
    const test::UnixResult r = test::RunUnixChecked(
        "import -window root -crop 1x1+" + std::to_string(p.x) + "+" + std::to_string(p.y) +
            " +repage png:- | convert png:- -format '%[hex:p{0,0}]' info:",
        true);
    return r.output;
}

TEST(Veil, CoversEveryMonitorWhileTheKeyboardStaysWithTheWindowBelow) {
    TypingWindow& below = TypingWindow::Instance();
    ASSERT_TRUE(below.HasKeyboard());
    const std::string uncovered = PixelAt(below.EditCentre());

    // Without the veil a click reaches the edit: the check below could fail.
    const int clicksBefore = below.EditClicks();
    ASSERT_TRUE(below.ClickEdit());
    ASSERT_TRUE(test::PumpUntil([&] { return below.EditClicks() == clicksBefore + 1; }, 10000));
    ASSERT_TRUE(below.HasKeyboard());
    const HWND foreground = GetForegroundWindow();
    const HWND focus = GetFocus();

    Veil veil;
    int clicks = 0;
    veil.OnClick = [&] { ++clicks; };
    veil.Show(L"Look at something far away", L"20");
    const std::vector<VeilMonitor> monitors = DisplayMonitors();
    const std::vector<HWND> windows = veil.Windows();
    ASSERT_EQ(windows.size(), monitors.size());
    ASSERT_FALSE(windows.empty());
    test::PumpFor(300);

    for (size_t i = 0; i < windows.size(); ++i) {
        HWND w = windows[i];
        EXPECT_TRUE(IsWindowVisible(w));
        const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_EXSTYLE));
        for (DWORD bit : {DWORD{WS_EX_NOACTIVATE}, DWORD{WS_EX_TOPMOST}, DWORD{WS_EX_LAYERED},
                          DWORD{WS_EX_TOOLWINDOW}})
            EXPECT_EQ(exStyle & bit, bit) << std::hex << exStyle << " lacks " << bit;
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE));
        EXPECT_EQ(style & (WS_POPUP | WS_CAPTION), DWORD{WS_POPUP});
        BYTE alpha = 0;
        DWORD flags = 0;
        ASSERT_TRUE(GetLayeredWindowAttributes(w, nullptr, &alpha, &flags));
        EXPECT_EQ(alpha, Veil::kAlpha);
        EXPECT_EQ(flags & LWA_ALPHA, DWORD{LWA_ALPHA});
        RECT r{};
        GetWindowRect(w, &r);
        EXPECT_TRUE(SameRect(r, monitors[i].rect));
    }
    // It lies over the window below, and has not taken the foreground or the focus.
    EXPECT_EQ(WindowFromPoint(below.EditCentre()), windows[0]);
    EXPECT_EQ(GetForegroundWindow(), foreground);
    EXPECT_EQ(GetFocus(), focus);
    EXPECT_TRUE(test::HasKeyboard(below.Frame()));

    const std::string veiled = PixelAt(below.EditCentre());
    std::cout << "The edit's centre shows " << uncovered << " uncovered, " << veiled
              << " under the veil\n";
    EXPECT_NE(veiled, uncovered) << "the veil does not show";
    test::Screenshot("veil-over-window");

    // Keys typed land in the edit below.
    const std::wstring textBefore = below.Text();
    ASSERT_TRUE(Xdo("type far"));
    EXPECT_TRUE(test::PumpUntil([&] { return below.Text() == textBefore + L"far"; }, 10000))
        << test::Narrow(below.Text());

    // A click on the veil calls the handler and does not reach the edit.
    const int editClicks = below.EditClicks();
    ASSERT_TRUE(below.ClickEdit());
    EXPECT_TRUE(test::PumpUntil([&] { return clicks == 1; }, 10000));
    test::PumpFor(500);
    EXPECT_EQ(below.EditClicks(), editClicks);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(GetForegroundWindow(), foreground);

    veil.Hide();
    EXPECT_FALSE(veil.Shown());
    EXPECT_TRUE(veil.Windows().empty());
    EXPECT_TRUE(VeilWindowsOfThisThread().empty());
    for (HWND w : windows) EXPECT_FALSE(IsWindow(w));

    // Gone, it no longer holds a click back.
    ASSERT_TRUE(below.ClickEdit());
    EXPECT_TRUE(test::PumpUntil([&] { return below.EditClicks() == editClicks + 1; }, 10000));
    EXPECT_EQ(clicks, 1);
}

std::vector<VeilMonitor> TwoMonitors() {
    return {{{0, 0, 512, 384}, 96}, {{512, 0, 1024, 384}, 144}};
}

TEST(Veil, EachMonitorGetsAWindowOnItsRectangleAtItsDpi) {
    Veil veil(TwoMonitors);
    veil.Show(L"Far away", L"20");
    const std::vector<HWND> windows = veil.Windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(VeilWindowsOfThisThread().size(), 2u);
    const std::vector<VeilMonitor> monitors = TwoMonitors();
    for (size_t i = 0; i < 2; ++i) {
        RECT r{};
        GetWindowRect(windows[i], &r);
        EXPECT_TRUE(SameRect(r, monitors[i].rect)) << i;
    }
    const int at96 = veil.TitleFontHeight(0), at144 = veil.TitleFontHeight(1);
    ASSERT_GT(at96, 0);
    std::cout << "Title font heights: " << at96 << " px at 96 DPI, " << at144 << " px at 144 DPI\n";
    EXPECT_GT(at144, at96);
    // One and a half times the height, give or take the rounding of each size.
    EXPECT_NEAR(at144 * 2, at96 * 3, 6) << at96 << " " << at144;
    test::PumpFor(200);
    test::Screenshot("veil-two-monitors");
}

TEST(Veil, NewTextsRepaintEveryWindowWithoutMakingThemAgain) {
    Veil veil(TwoMonitors);
    veil.Show(L"Far away", L"20");
    const std::vector<HWND> windows = veil.Windows();
    ASSERT_EQ(windows.size(), 2u);
    test::PumpFor(200);
    for (HWND w : windows) ASSERT_FALSE(GetUpdateRect(w, nullptr, FALSE)) << "painted";

    veil.SetSeconds(L"19");
    EXPECT_EQ(veil.Seconds(), L"19");
    for (HWND w : windows) EXPECT_TRUE(GetUpdateRect(w, nullptr, FALSE));
    test::PumpFor(200);

    veil.SetText(L"Further still");
    EXPECT_EQ(veil.Text(), L"Further still");
    for (HWND w : windows) {
        EXPECT_TRUE(GetUpdateRect(w, nullptr, FALSE));
        wchar_t caption[64] = L"";
        GetWindowTextW(w, caption, 64);
        EXPECT_STREQ(caption, L"Further still");
    }
    EXPECT_EQ(veil.Windows(), windows);
}

struct Button {
    const char* name;
    UINT message;
    WPARAM wParam;
};
class VeilButton : public ::testing::TestWithParam<Button> {};

TEST_P(VeilButton, CallsTheHandlerWhichMayHideTheVeil) {
    Veil veil(TwoMonitors);
    int clicks = 0;
    veil.OnClick = [&] {
        ++clicks;
        veil.Hide();
    };
    veil.Show(L"Far away", L"20");
    const std::vector<HWND> windows = veil.Windows();
    ASSERT_EQ(windows.size(), 2u);
    // Not made the active window by a click; the button message still comes to it.
    EXPECT_EQ(
        SendMessageW(windows[1], WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, GetParam().message)),
        MA_NOACTIVATE);
    SendMessageW(windows[1], GetParam().message, GetParam().wParam, MAKELPARAM(10, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(veil.Shown());
    for (HWND w : windows) EXPECT_FALSE(IsWindow(w));
}

INSTANTIATE_TEST_SUITE_P(Buttons, VeilButton,
                         ::testing::Values(Button{"Left", WM_LBUTTONDOWN, MK_LBUTTON},
                                           Button{"Right", WM_RBUTTONDOWN, MK_RBUTTON},
                                           Button{"Middle", WM_MBUTTONDOWN, MK_MBUTTON},
                                           Button{"X1", WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON1)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Veil, MonitorsThatChangeWhileShownAreCoveredAgain) {
    std::vector<VeilMonitor> monitors = TwoMonitors();
    Veil veil([&] { return monitors; });
    veil.Show(L"Far away", L"20");
    ASSERT_EQ(veil.Windows().size(), 2u);
    const HWND first = veil.Windows()[0];

    // One monitor left, larger: the last window receives the change and goes.
    monitors = {{{0, 0, 800, 600}, 120}};
    SendMessageW(veil.Windows()[1], WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 600));
    ASSERT_EQ(veil.Windows().size(), 1u);
    EXPECT_EQ(veil.Windows()[0], first);
    RECT r{};
    GetWindowRect(first, &r);
    EXPECT_TRUE(SameRect(r, monitors[0].rect));
    EXPECT_EQ(VeilWindowsOfThisThread().size(), 1u);

    // Three monitors: two more windows, shown without activation like the first.
    monitors = {{{0, 0, 400, 300}, 96}, {{400, 0, 800, 300}, 96}, {{0, 300, 800, 600}, 144}};
    SendMessageW(first, WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 600));
    const std::vector<HWND> windows = veil.Windows();
    ASSERT_EQ(windows.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        GetWindowRect(windows[i], &r);
        EXPECT_TRUE(SameRect(r, monitors[i].rect)) << i;
        EXPECT_TRUE(IsWindowVisible(windows[i])) << i;
    }
    EXPECT_GT(veil.TitleFontHeight(2), veil.TitleFontHeight(0));
    veil.Hide();
    EXPECT_TRUE(VeilWindowsOfThisThread().empty());
}

// What the checks above rest on: on this desktop an ordinary topmost window shown
// with SW_SHOW does take the foreground, so "unchanged" above could have failed.
TEST(Veil, AnOrdinaryWindowShownTheSameWayTakesTheForeground) {
    TypingWindow& below = TypingWindow::Instance();
    ASSERT_TRUE(below.HasKeyboard());
    UniqueHWnd ordinary(CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"ordinary",
                                        WS_POPUP, 500, 400, 200, 100, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr));
    ASSERT_TRUE(ordinary);
    ShowWindow(ordinary.get(), SW_SHOW);
    EXPECT_TRUE(test::PumpUntil([&] { return GetForegroundWindow() == ordinary.get(); }, 5000));
    ordinary.reset();
    EXPECT_TRUE(below.HasKeyboard());
}

}  // namespace
