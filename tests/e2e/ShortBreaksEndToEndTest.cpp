// The real Tarvel.exe's short breaks on Wine's desktop, with a user at work: the
// veil after a minute of work over a window the user types into, its count against
// the keys, a click that ends it, a presentation that holds it back, the tray's
// skip, the settings files of a new installation and of an earlier release, and
// the veil in German.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Dates.h"
#include "tests/support/DesktopTest.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TypingWindow.h"

namespace {

using test::Xdo;

constexpr wchar_t kVeilClass[] = L"TarvelVeil";
// Interval one minute, length ten seconds: the first veil comes after a minute.
const std::string kShortBreaks =
    "MicroInterval=1\r\nMicroLength=10\r\nAutoUpdate=0\r\nWorkPeriod=120\r\n";
constexpr int kLengthMs = 10000;
// A minute of work and the time Wine takes to show what falls due on a busy machine.
constexpr int kDueWithinMs = 60000 + 15000;

// Tarvel's shown veil windows.
std::vector<HWND> VeilWindows(DWORD processId) {
    std::vector<HWND> shown;
    for (HWND w : test::FindTopWindows(kVeilClass, L"", processId))
        if (IsWindowVisible(w)) shown.push_back(w);
    return shown;
}

bool IsVeil(HWND window) {
    wchar_t name[64] = L"";
    return window && GetClassNameW(window, name, 64) && std::wstring(name) == kVeilClass;
}

// The height of a pop-up menu's window: an item more makes it taller.
int HeightOf(HWND window) {
    const RECT r = test::WindowRectOf(window);
    return r.bottom - r.top;
}

// "Tarvel - 01:59:50  left - next short break in 00:00:40": the part after "in ".
std::wstring NextShortBreakIn(const std::wstring& hint) {
    const size_t at = hint.find(L" - next short break in ");
    return at == std::wstring::npos ? L"" : hint.substr(at + 23);
}

// Whether Wine's taskbar shows a button for the window: a child button of the tray
// window whose control id is the window's handle (its text is drawn, not set).
struct ButtonQuery {
    HWND window;
    bool found = false;
};

BOOL CALLBACK MatchTaskbarButton(HWND child, LPARAM lp) {
    auto* q = reinterpret_cast<ButtonQuery*>(lp);
    wchar_t name[32] = L"";
    GetClassNameW(child, name, 32);
    if (_wcsicmp(name, L"Button") == 0 && IsWindowVisible(child) &&
        GetWindowLongPtrW(child, GWLP_ID) == reinterpret_cast<LONG_PTR>(q->window))
        q->found = true;
    return !q->found;
}

BOOL CALLBACK DescribeChild(HWND child, LPARAM lp) {
    wchar_t name[32] = L"";
    GetClassNameW(child, name, 32);
    *reinterpret_cast<std::string*>(lp) += test::Narrow(name) + " id " +
                                           std::to_string(GetWindowLongPtrW(child, GWLP_ID)) +
                                           (IsWindowVisible(child) ? " shown; " : " hidden; ");
    return TRUE;
}

// What the taskbar holds, for a failure's message.
std::string TaskbarChildren() {
    std::string text;
    if (HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr))
        EnumChildWindows(taskbar, DescribeChild, reinterpret_cast<LPARAM>(&text));
    return text;
}

bool HasTaskbarButton(HWND window) {
    HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    ButtonQuery q{window};
    if (taskbar) EnumChildWindows(taskbar, MatchTaskbarButton, reinterpret_cast<LPARAM>(&q));
    return q.found;
}

class ShortBreaksOnDesktop : public test::TarvelDesktopTest {
protected:
    void SetUp() override {
        TarvelDesktopTest::SetUp();
        Xdo("mousemove 600 500");
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"TARVEL_NOTIFICATION_STATE_FILE", nullptr);
        TarvelDesktopTest::TearDown();
    }

    std::vector<HWND> Veils() const { return VeilWindows(tarvel.id); }
    bool VeilShown() const { return !Veils().empty(); }

    // Notes it when a veil window is the foreground window or its thread's active one.
    void WatchForeground() {
        if (IsVeil(GetForegroundWindow())) veilTookForeground = true;
        for (HWND veil : Veils()) {
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            if (GetGUIThreadInfo(GetWindowThreadProcessId(veil, nullptr), &info) &&
                (IsVeil(info.hwndActive) || IsVeil(info.hwndFocus)))
                veilTookForeground = true;
        }
    }
    // This thread pumping (the typing window answers) and the foreground watched.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
        return test::PumpUntil(
            [&] {
                WatchForeground();
                return done();
            },
            timeoutMs);
    }
    // The user at work: the pointer moves by a pixel every two seconds, far less than
    // the ten seconds without input that would count as the break.
    bool Work(const std::function<bool()>& done, int timeoutMs) {
        const ULONGLONG end = GetTickCount64() + timeoutMs;
        for (int step = 0;; ++step) {
            if (done()) return true;
            const ULONGLONG now = GetTickCount64();
            if (now >= end) return false;
            if (!Xdo("mousemove " + std::to_string(600 + step % 2) + " 500")) return false;
            const int slice = static_cast<int>(std::min<ULONGLONG>(2000, end - now));
            if (PumpUntil(done, slice)) return true;
        }
    }
    // The tray menu opened on the icon, its height taken, shot and closed again.
    int TrayMenuHeight(const std::string& shot) {
        HWND menu = test::OpenTrayMenu(tarvel.id);
        EXPECT_NE(menu, nullptr) << "a right click on the icon opens no menu";
        if (!menu) return 0;
        Sleep(300);
        test::Screenshot(shot);
        const int height = HeightOf(menu);
        // A click beside it, on the desktop, closes it.
        Xdo("mousemove 700 200 click 1");
        EXPECT_TRUE(test::WaitUntil([&] { return !test::VisibleMenu(tarvel.id); }, 5000));
        EXPECT_TRUE(test::PointerLeavesTray());
        return height;
    }
    void StartWithStateFile(const std::string& settings) {
        test::WriteFileBytes(stateFile, "5");  // accepts notifications
        SetEnvironmentVariableW(L"TARVEL_NOTIFICATION_STATE_FILE", stateFile.c_str());
        Launch(settings);
        // A Tarvel started after it asks Wine's shell, which always accepts.
        SetEnvironmentVariableW(L"TARVEL_NOTIFICATION_STATE_FILE", nullptr);
    }

    const std::wstring stateFile = dir / L"shell-state.txt";
    bool veilTookForeground = false;
};

TEST_F(ShortBreaksOnDesktop, TheVeilComesWithWorkKeepsTheKeyboardBelowAndCountsWithoutInput) {
    test::TypingWindow& below = test::TypingWindow::Instance();
    const ULONGLONG started = GetTickCount64();
    ASSERT_NO_FATAL_FAILURE(StartWithStateFile("[Settings]\r\nMicroBreaks=1\r\n" + kShortBreaks));
    HWND application = test::WaitForTarvelWindow(tarvel.id);
    ASSERT_NE(application, nullptr);
    const std::wstring onHint = test::HoverTrayHint(L"Tarvel - ");
    EXPECT_EQ(NextShortBreakIn(onHint).rfind(L"00:0", 0), 0u) << test::Narrow(onHint);
    ASSERT_TRUE(test::PointerLeavesTray());
    // With short breaks on the menu has the skip (its item is chosen below, in a new
    // installation); the earlier release's menu at the end is measured against it.
    const int menuWithSkip = TrayMenuHeight("short-break-menu-on");
    ASSERT_GT(menuWithSkip, 0);
    ASSERT_TRUE(below.HasKeyboard()) << "could not observe: the typing window gets no keyboard";
    // No button of its own in the taskbar, where the typing window has one.
    EXPECT_TRUE(HasTaskbarButton(below.Frame()))
        << "could not observe: no taskbar buttons (" << reinterpret_cast<LONG_PTR>(below.Frame())
        << "): " << TaskbarChildren();

    // ---- The first veil, after a minute of work.
    ASSERT_TRUE(Work([&] { return VeilShown(); }, kDueWithinMs)) << "no veil after a minute";
    const ULONGLONG shownAt = GetTickCount64();
    std::printf("first veil %.1f s after Tarvel was started\n", (shownAt - started) / 1000.0);
    const std::vector<HWND> veils = Veils();
    ASSERT_EQ(veils.size(), 1u) << "one monitor, one veil window";
    HWND veil = veils.front();
    EXPECT_EQ(test::WindowTextOf(veil), L"Look at something far away");
    EXPECT_EQ(GetWindow(veil, GW_OWNER), application) << "not owned by the hidden window";
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(veil, GWL_EXSTYLE));
    for (DWORD bit : {DWORD{WS_EX_NOACTIVATE}, DWORD{WS_EX_TOPMOST}, DWORD{WS_EX_LAYERED},
                      DWORD{WS_EX_TOOLWINDOW}})
        EXPECT_EQ(exStyle & bit, bit) << std::hex << exStyle << " lacks " << bit;
    // Wine on Xvfb draws layered windows opaque: the dimming is read, not seen.
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(veil, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 180);
    EXPECT_EQ(flags & LWA_ALPHA, DWORD{LWA_ALPHA});
    const RECT r = test::WindowRectOf(veil);
    EXPECT_TRUE(r.left == 0 && r.top == 0 && r.right == GetSystemMetrics(SM_CXSCREEN) &&
                r.bottom == GetSystemMetrics(SM_CYSCREEN))
        << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    EXPECT_EQ(WindowFromPoint(below.EditCentre()), veil) << "the veil is not above the window";
    EXPECT_FALSE(HasTaskbarButton(veil)) << "the veil has a taskbar button";
    test::Screenshot("short-break-veil-en");
    // It covers the taskbar too (drawn opaque): the button is looked for above.
    const RECT taskbar{0, 738, 1024, 768};
    test::Screenshot("short-break-veil-taskbar", &taskbar);

    // The keys typed while it shows land in the window below, and each one starts
    // its ten seconds again: 14 s after it showed it still shows.
    EXPECT_EQ(GetForegroundWindow(), below.Frame());
    EXPECT_TRUE(test::HasKeyboard(below.Frame())) << "the veil took the keyboard";
    const std::wstring textBefore = below.Text();
    std::wstring typed = L"far";
    ASSERT_TRUE(Xdo("type far"));
    LASTINPUTINFO input{};
    input.cbSize = sizeof input;
    while (GetTickCount64() - shownAt < 14000) {
        PumpUntil([] { return false; }, 2000);
        ASSERT_TRUE(VeilShown()) << "typing did not start the count again";
        ASSERT_TRUE(GetLastInputInfo(&input));
        const DWORD before = input.dwTime;
        ASSERT_TRUE(Xdo("type x"));
        typed += L"x";
        // When the system took the key: the count runs from there.
        ASSERT_TRUE(
            PumpUntil([&] { return GetLastInputInfo(&input) && input.dwTime != before; }, 5000))
            << "the key did not arrive";
    }
    const DWORD lastInput = input.dwTime;
    EXPECT_TRUE(PumpUntil([&] { return below.Text() == textBefore + typed; }, 5000))
        << test::Narrow(below.Text());
    ASSERT_TRUE(VeilShown()) << "the veil went while the user typed";
    // Without input it goes once its ten seconds have run out (the second of the
    // last key does not count): well before it would give up, 30 s after it showed.
    ASSERT_TRUE(PumpUntil([&] { return !VeilShown(); }, 20000)) << "the veil stays";
    const DWORD goneAfter = GetTickCount() - lastInput;
    std::printf("the veil went %.1f s after the last key (%.1f s after it showed)\n",
                goneAfter / 1000.0, (GetTickCount64() - shownAt) / 1000.0);
    EXPECT_GE(goneAfter, static_cast<DWORD>(kLengthMs - 2000));
    EXPECT_LE(goneAfter, static_cast<DWORD>(kLengthMs + 2000));
    EXPECT_FALSE(veilTookForeground) << "a veil window became the foreground or active window";
    EXPECT_EQ(GetForegroundWindow(), below.Frame());

    // ---- The next veil, a minute of work later: a click on it ends it at once and
    // does not reach the edit below.
    ASSERT_TRUE(Work([&] { return VeilShown(); }, kDueWithinMs)) << "no second veil";
    const int clicks = below.EditClicks();
    ASSERT_TRUE(below.ClickEdit());
    // Its count would keep it ten seconds more.
    EXPECT_TRUE(PumpUntil([&] { return !VeilShown(); }, 3000)) << "the click did not end it";
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(below.EditClicks(), clicks) << "the click went through the veil";
    // Without the veil the same click reaches the edit.
    ASSERT_TRUE(below.ClickEdit());
    EXPECT_TRUE(PumpUntil([&] { return below.EditClicks() == clicks + 1; }, 5000))
        << "could not observe: a click on the edit does not reach it";
    EXPECT_FALSE(veilTookForeground) << "a veil window became the foreground or active window";

    // ---- The shell in presentation mode before the next one falls due: it does not
    // show, over its due time and some seconds (the two before did, with the same work).
    test::WriteFileBytes(stateFile, "4");
    // As long as the two before were allowed to take.
    EXPECT_FALSE(Work([&] { return VeilShown(); }, kDueWithinMs))
        << "a veil showed over the presentation";
    ASSERT_TRUE(tarvel.Running()) << "Tarvel ended: no veil proves nothing";
    tarvel.Kill();

    // ---- An earlier release's settings file (keys, none for short breaks): none come
    // after a minute of work, and the menu has no skip.
    emptyTray = test::EmptyTrayPicture();
    ASSERT_NO_FATAL_FAILURE(Launch("[Settings]\r\n" + kShortBreaks));
    const std::wstring hint = test::HoverTrayHint(L"Tarvel - ");
    EXPECT_TRUE(hint.rfind(L"Tarvel - 02:00:00", 0) == 0 || hint.rfind(L"Tarvel - 01:59:", 0) == 0)
        << test::Narrow(hint);
    EXPECT_EQ(hint.find(L"short break"), std::wstring::npos) << test::Narrow(hint);
    ASSERT_TRUE(test::PointerLeavesTray());
    const int menuWithout = TrayMenuHeight("short-break-menu-earlier-release");
    EXPECT_GT(menuWithout, 0);
    EXPECT_LT(menuWithout, menuWithSkip) << "the earlier release's menu has the skip";
    EXPECT_FALSE(Work([&] { return VeilShown(); }, kDueWithinMs))
        << "a veil showed for an earlier release's settings";
    EXPECT_TRUE(tarvel.Running());
}

// A new installation (no settings of its own; today's update check done, so none
// starts) has short breaks on: the hint tells the next, the menu's first item skips it.
TEST_F(ShortBreaksOnDesktop, ANewInstallationOffersTheSkipAndItPutsTheNextOffAnInterval) {
    const std::string today = test::Narrow(DateTimeToText(NowAsDateTime()));
    ASSERT_NO_FATAL_FAILURE(Launch("[Update]\r\nLastUpdate=" + today + "\r\n"));
    // Twenty minutes each by default.
    const std::wstring before = NextShortBreakIn(test::HoverTrayHint(L"Tarvel - 00:"));
    EXPECT_TRUE(before == L"00:20:00" || before.rfind(L"00:19:", 0) == 0) << test::Narrow(before);
    HWND menu = test::OpenTrayMenu(tarvel.id);
    ASSERT_NE(menu, nullptr) << "a right click on the icon opens no menu";
    Sleep(300);
    test::Screenshot("short-break-menu-new-installation");
    // Skip, Pause, a separator, Statistics, Help, About, a separator, Option, Update, a
    // separator, Exit.
    const POINT skip = test::MenuRowCentre(menu, "ii-iii-ii-i", 0);
    Xdo("mousemove " + std::to_string(skip.x) + " " + std::to_string(skip.y));
    Sleep(300);
    Xdo("click 1");
    ASSERT_TRUE(test::WaitUntil([&] { return !test::VisibleMenu(tarvel.id); }, 5000));
    // The one after the skipped one: twenty minutes more.
    const std::wstring after = NextShortBreakIn(test::HoverTrayHint(L"Tarvel - 00:"));
    EXPECT_TRUE(after == L"00:40:00" || after.rfind(L"00:39:", 0) == 0) << test::Narrow(after);
}

// The same veil in German.
TEST_F(ShortBreaksOnDesktop, TheVeilSpeaksTheChosenLanguage) {
    ASSERT_NO_FATAL_FAILURE(
        Launch("[Settings]\r\nMicroBreaks=1\r\n" + kShortBreaks + "Language=German - 1031\r\n"));
    ASSERT_TRUE(Work([&] { return VeilShown(); }, kDueWithinMs)) << "no veil after a minute";
    const std::vector<HWND> veils = Veils();
    ASSERT_EQ(veils.size(), 1u);
    EXPECT_EQ(test::WindowTextOf(veils.front()), L"Schauen Sie in die Ferne");
    test::Screenshot("short-break-veil-de");
}

}  // namespace
