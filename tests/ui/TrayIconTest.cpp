// The tray icon against a fake shell (what it asks of the shell, how it answers
// mouse messages) and against Wine's real notification area (what a user sees).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "Resources.h"
#include "tests/support/TestSupport.h"
#include "ui/TrayIcon.h"

namespace {

UniqueHIcon SolidIcon(COLORREF color) {
    const int size = 16;
    std::vector<DWORD> pixels(size * size, 0xFF000000u | (GetRValue(color) << 16) |
                                               (GetGValue(color) << 8) | GetBValue(color));
    std::vector<BYTE> maskBits(size * size / 8, 0);  // all opaque
    UniqueHBitmap colorBitmap(CreateBitmap(size, size, 1, 32, pixels.data()));
    UniqueHBitmap mask(CreateBitmap(size, size, 1, 1, maskBits.data()));
    ICONINFO info{TRUE, 0, 0, mask.get(), colorBitmap.get()};
    return UniqueHIcon(CreateIconIndirect(&info));
}

const COLORREF FrameColors[8] = {RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 0),
                                 RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),
                                 RGB(255, 128, 0), RGB(128, 0, 255)};

// A shell that keeps one icon, as the real one does, and remembers every call.
struct FakeShell {
    struct Call {
        DWORD message;
        NOTIFYICONDATAW data;
    };
    std::vector<Call> calls;
    bool hasIcon = false;
    HICON icon = nullptr;
    std::wstring tip;
    UINT version = 0;
    int failAdds = 0;
    bool acceptVersion = true;

    BOOL operator()(DWORD message, NOTIFYICONDATAW* data) {
        calls.push_back({message, *data});
        switch (message) {
            case NIM_ADD:
                if (failAdds > 0) {
                    --failAdds;
                    return FALSE;
                }
                if (hasIcon) return FALSE;
                hasIcon = true;
                Apply(*data);
                return TRUE;
            case NIM_MODIFY:
                if (!hasIcon) return FALSE;
                Apply(*data);
                return TRUE;
            case NIM_DELETE: hasIcon = false; return TRUE;
            case NIM_SETVERSION:
                if (!hasIcon || !acceptVersion) return FALSE;
                version = data->uVersion;
                return TRUE;
        }
        return FALSE;
    }
    void Apply(const NOTIFYICONDATAW& data) {
        if (data.uFlags & NIF_ICON) icon = data.hIcon;
        if (data.uFlags & NIF_TIP) tip = data.szTip;
    }
    // The shell started again: it knows no icon.
    void Restart() {
        hasIcon = false;
        icon = nullptr;
        tip.clear();
        version = 0;
    }
    int Count(DWORD message) const {
        int n = 0;
        for (const auto& c : calls) n += c.message == message;
        return n;
    }
    std::vector<NOTIFYICONDATAW> Balloons() const {
        std::vector<NOTIFYICONDATAW> found;
        for (const auto& c : calls)
            if (c.message == NIM_MODIFY && (c.data.uFlags & NIF_INFO)) found.push_back(c.data);
        return found;
    }
};

struct Events {
    int click = 0, dblClick = 0, rightClick = 0, move = 0;
    POINT rightAt{};
    void Attach(TrayIcon& tray) {
        tray.OnClick = [this] { ++click; };
        tray.OnDblClick = [this] { ++dblClick; };
        tray.OnRightClick = [this](POINT at) {
            ++rightClick;
            rightAt = at;
        };
        tray.OnMouseMove = [this] { ++move; };
    }
    int Total() const { return click + dblClick + rightClick + move; }
};

class TrayIconWithFakeShell : public ::testing::Test {
protected:
    void SetUp() override {
        tray.SetShellNotify([this](DWORD m, NOTIFYICONDATAW* d) { return shell(m, d); });
        std::vector<UniqueHIcon> icons;
        for (COLORREF c : FrameColors) {
            icons.push_back(SolidIcon(c));
            frames.push_back(icons.back().get());
        }
        tray.SetIcons(std::move(icons));
        tray.SetCycleInterval(60000);  // ticks come from the test unless it says otherwise
        events.Attach(tray);
    }
    // Long enough for a held-back click to come out.
    static void WaitPastDoubleClick() { test::PumpFor(GetDoubleClickTime() + 300); }

    FakeShell shell;
    TrayIcon tray{nullptr};
    std::vector<HICON> frames;
    Events events;
};

TEST_F(TrayIconWithFakeShell, AddsThroughItsOwnTopLevelWindowByIdAndRemoves) {
    HWND window = tray.CallbackWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetAncestor(window, GA_PARENT), GetDesktopWindow()) << "message-only windows miss "
                                                                     "TaskbarCreated";
    EXPECT_FALSE(IsWindowVisible(window));

    tray.SetIconIndex(7);
    tray.SetIconVisible(true);
    ASSERT_EQ(shell.Count(NIM_ADD), 1);
    const NOTIFYICONDATAW& add = shell.calls.front().data;
    EXPECT_EQ(add.hWnd, window);
    EXPECT_EQ(add.uID, tray.IconId());
    EXPECT_FALSE(add.uFlags & NIF_GUID);
    EXPECT_TRUE(add.uFlags & NIF_MESSAGE);
    EXPECT_EQ(add.uCallbackMessage, tray.CallbackMessage());
    EXPECT_EQ(shell.icon, frames[7]);
    EXPECT_EQ(shell.version, static_cast<UINT>(NOTIFYICON_VERSION_4));
    EXPECT_TRUE(tray.InShell());

    tray.SetIconVisible(false);
    EXPECT_FALSE(shell.hasIcon);
    EXPECT_FALSE(tray.InShell());
    tray.SetIconIndex(3);  // while hidden nothing goes to the shell
    EXPECT_EQ(shell.Count(NIM_MODIFY), 0);
}

TEST_F(TrayIconWithFakeShell, CycleShowsEachFrameInTurnAndWrapsToTheFirst) {
    tray.SetIconVisible(true);
    tray.SetCycleIcons(true);
    EXPECT_EQ(tray.IconIndex(), 0);
    EXPECT_EQ(shell.icon, frames[0]);
    for (int step = 1; step <= 9; ++step) {
        tray.CycleTick();
        EXPECT_EQ(tray.IconIndex(), step % 8);
        EXPECT_EQ(shell.icon, frames[step % 8]) << "step " << step;
    }
}

TEST_F(TrayIconWithFakeShell, CycleTimerRunsThroughAllFrames) {
    tray.SetIconVisible(true);
    tray.SetCycleInterval(20);
    tray.SetCycleIcons(true);
    std::set<HICON> shown;
    EXPECT_TRUE(test::PumpUntil(
        [&] {
            EXPECT_EQ(shell.icon, frames[tray.IconIndex()]);
            shown.insert(shell.icon);
            return shown.size() == frames.size();
        },
        15000));
}

TEST_F(TrayIconWithFakeShell, CycleOnRestartsAtFirstFrameCycleOffKeepsTheFrame) {
    tray.SetIconVisible(true);
    tray.SetCycleIcons(true);
    for (int i = 0; i < 5; ++i) tray.CycleTick();
    ASSERT_EQ(tray.IconIndex(), 5);

    tray.SetCycleIcons(false);
    tray.SetCycleInterval(20);
    test::PumpFor(300);
    EXPECT_EQ(tray.IconIndex(), 5);
    EXPECT_EQ(shell.icon, frames[5]);

    tray.SetCycleInterval(60000);
    tray.SetCycleIcons(true);
    EXPECT_EQ(tray.IconIndex(), 0);
    EXPECT_EQ(shell.icon, frames[0]);
}

TEST_F(TrayIconWithFakeShell, FailedAddIsRetriedUntilTheShellTakesIt) {
    shell.failAdds = 3;
    tray.SetAddRetry(20, 50);
    tray.SetHint(L"waiting");
    tray.SetIconVisible(true);
    EXPECT_FALSE(tray.InShell());
    EXPECT_TRUE(test::PumpUntil([&] { return tray.InShell(); }, 10000));
    EXPECT_TRUE(shell.hasIcon);
    EXPECT_EQ(shell.tip, L"waiting");
    EXPECT_EQ(shell.version, static_cast<UINT>(NOTIFYICON_VERSION_4));
}

TEST_F(TrayIconWithFakeShell, RetriesStopAfterTheirCount) {
    shell.failAdds = 1000;
    tray.SetAddRetry(10, 3);
    tray.SetIconVisible(true);
    EXPECT_TRUE(test::PumpUntil([&] { return shell.Count(NIM_ADD) >= 4; }, 10000));
    test::PumpFor(300);
    EXPECT_EQ(shell.Count(NIM_ADD), 4);  // the first try and three more
    EXPECT_FALSE(tray.InShell());
}

TEST_F(TrayIconWithFakeShell, TaskbarCreatedAddsTheIconAgainWithItsState) {
    tray.SetIconVisible(true);
    tray.SetCycleIcons(true);
    tray.CycleTick();
    tray.CycleTick();
    tray.SetHint(L"Tarvel - 00:12:00  left");
    shell.Restart();

    SendMessageW(tray.CallbackWindow(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(shell.hasIcon);
    EXPECT_EQ(shell.icon, frames[2]);
    EXPECT_EQ(shell.tip, L"Tarvel - 00:12:00  left");
    EXPECT_EQ(shell.version, static_cast<UINT>(NOTIFYICON_VERSION_4));

    // A shell that is not ready yet when it announces itself gets asked again.
    shell.Restart();
    shell.failAdds = 2;
    tray.SetAddRetry(20, 50);
    SendMessageW(tray.CallbackWindow(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(test::PumpUntil([&] { return shell.hasIcon; }, 10000));

    // A hidden icon stays hidden.
    tray.SetIconVisible(false);
    shell.Restart();
    SendMessageW(tray.CallbackWindow(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_FALSE(shell.hasIcon);
}

TEST_F(TrayIconWithFakeShell, HintIsCutTo127Characters) {
    tray.SetIconVisible(true);
    struct Case {
        std::wstring hint;
        std::wstring expected;
    };
    const std::wstring a127(127, L'a');
    const std::wstring pair = L"\xD83D\xDE00";  // one character outside the BMP
    const Case cases[] = {
        {L"", L""},
        {a127, a127},
        {a127 + L"bcd", a127},
        {std::wstring(126, L'x') + pair, std::wstring(126, L'x')},  // no half pair
        {std::wstring(125, L'x') + pair, std::wstring(125, L'x') + pair},
    };
    for (const auto& c : cases) {
        tray.SetHint(c.hint);
        EXPECT_EQ(tray.Hint(), c.expected);
        EXPECT_EQ(shell.tip, c.expected);
    }
}

TEST_F(TrayIconWithFakeShell, BalloonTextsAreCutAndTheKindGivesTheIcon) {
    tray.SetIconVisible(true);
    const struct {
        TrayIcon::BalloonIcon kind;
        DWORD flags;
    } kinds[] = {{TrayIcon::BalloonIcon::None, NIIF_NONE},
                 {TrayIcon::BalloonIcon::Info, NIIF_INFO},
                 {TrayIcon::BalloonIcon::Warning, NIIF_WARNING},
                 {TrayIcon::BalloonIcon::Error, NIIF_ERROR}};
    for (const auto& k : kinds) {
        tray.ShowBalloonHint(std::wstring(100, L'T'), std::wstring(300, L'x'), k.kind, 10);
        const NOTIFYICONDATAW shown = shell.Balloons().back();
        EXPECT_EQ(std::wstring(shown.szInfoTitle), std::wstring(63, L'T'));
        EXPECT_EQ(std::wstring(shown.szInfo), std::wstring(255, L'x'));
        EXPECT_EQ(shown.dwInfoFlags & NIIF_ICON_MASK, k.flags);
        EXPECT_EQ(shown.uTimeout, 10000u);
        EXPECT_TRUE(tray.LastBalloon().shown);
        EXPECT_EQ(tray.LastBalloon().title.size(), 63u);
        EXPECT_EQ(tray.LastBalloon().text.size(), 255u);
    }
}

TEST_F(TrayIconWithFakeShell, NewBalloonReplacesTheShownOneAndHideTakesItAway) {
    tray.SetIconVisible(true);
    tray.ShowBalloonHint(L"Tarvel", L"00:02:00  left", TrayIcon::BalloonIcon::Info, 10);
    tray.ShowBalloonHint(L"Tarvel", L"00:01:00  left", TrayIcon::BalloonIcon::Info, 10);
    auto balloons = shell.Balloons();
    ASSERT_EQ(balloons.size(), 3u);
    EXPECT_EQ(std::wstring(balloons[1].szInfo), L"") << "the first one is taken away";
    EXPECT_EQ(std::wstring(balloons[2].szInfo), L"00:01:00  left");
    EXPECT_EQ(tray.LastBalloon().text, L"00:01:00  left");

    tray.HideBalloonHint();
    EXPECT_EQ(std::wstring(shell.Balloons().back().szInfo), L"");
    EXPECT_FALSE(tray.LastBalloon().shown);

    // The shell reports the balloon gone by itself.
    tray.ShowBalloonHint(L"Tarvel", L"again", TrayIcon::BalloonIcon::Error, 10);
    ASSERT_TRUE(tray.LastBalloon().shown);
    tray.InjectCallback(NIN_BALLOONTIMEOUT);
    EXPECT_FALSE(tray.LastBalloon().shown);

    // Without an icon in the shell there is nothing to show it on.
    tray.SetIconVisible(false);
    const size_t before = shell.calls.size();
    tray.ShowBalloonHint(L"Tarvel", L"hidden", TrayIcon::BalloonIcon::Info, 10);
    EXPECT_EQ(shell.calls.size(), before);
    EXPECT_FALSE(tray.LastBalloon().shown);
}

struct MouseCase {
    const char* name;
    std::vector<UINT> messages;
    int click, dblClick, rightClick, move;
};

TEST_F(TrayIconWithFakeShell, MouseMessagesRaiseTheirEvents) {
    tray.SetIconVisible(true);
    const MouseCase cases[] = {
        {"click", {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, NIN_SELECT}, 1, 0, 0, 1},
        {"double click: no click as well",
         {WM_LBUTTONDOWN, WM_LBUTTONUP, NIN_SELECT, WM_LBUTTONDBLCLK, WM_LBUTTONUP, NIN_SELECT},
         0,
         1,
         0,
         0},
        {"right click", {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU}, 0, 0, 1, 0},
        {"moves", {WM_MOUSEMOVE, WM_MOUSEMOVE, WM_MOUSEMOVE}, 0, 0, 0, 3},
        {"double click then click",
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN,
          WM_LBUTTONUP},
         1,
         1,
         0,
         0},
    };
    for (const auto& c : cases) {
        events = {};
        events.Attach(tray);
        for (UINT m : c.messages) tray.InjectCallback(m, {500, 700});
        WaitPastDoubleClick();
        EXPECT_EQ(events.click, c.click) << c.name;
        EXPECT_EQ(events.dblClick, c.dblClick) << c.name;
        EXPECT_EQ(events.rightClick, c.rightClick) << c.name;
        EXPECT_EQ(events.move, c.move) << c.name;
    }
    events = {};
    events.Attach(tray);
    tray.InjectCallback(WM_CONTEXTMENU, {500, 700});
    EXPECT_EQ(events.rightAt.x, 500);
    EXPECT_EQ(events.rightAt.y, 700);
}

TEST_F(TrayIconWithFakeShell, OlderShellReportsTheRightClickByTheButtonRelease) {
    shell.acceptVersion = false;
    tray.SetIconVisible(true);
    ASSERT_TRUE(tray.InShell());
    tray.InjectCallback(WM_RBUTTONDOWN);
    tray.InjectCallback(WM_RBUTTONUP);
    EXPECT_EQ(events.rightClick, 1);
    tray.InjectCallback(WM_LBUTTONUP);
    EXPECT_TRUE(test::PumpUntil([&] { return events.click == 1; }, 5000));
}

TEST_F(TrayIconWithFakeShell, DisabledIconIgnoresEveryMouseActionButKeepsItsHint) {
    tray.SetIconVisible(true);
    // A click that is still held back when the icon is disabled does not come.
    tray.InjectCallback(WM_LBUTTONDOWN);
    tray.InjectCallback(WM_LBUTTONUP);
    tray.SetEnabled(false);
    for (UINT m : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                   WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU, WM_MOUSEMOVE})
        tray.InjectCallback(m);
    WaitPastDoubleClick();
    EXPECT_EQ(events.Total(), 0);

    tray.SetHint(L"Tarvel - Have a rest!");
    EXPECT_EQ(shell.tip, L"Tarvel - Have a rest!");

    tray.SetEnabled(true);
    tray.InjectCallback(WM_MOUSEMOVE);
    tray.InjectCallback(WM_CONTEXTMENU);
    tray.InjectCallback(WM_LBUTTONDOWN);
    tray.InjectCallback(WM_LBUTTONUP);
    EXPECT_TRUE(test::PumpUntil([&] { return events.click == 1; }, 5000));
    EXPECT_EQ(events.move, 1);
    EXPECT_EQ(events.rightClick, 1);
}

TEST_F(TrayIconWithFakeShell, LoadsTheFramesThatExistAtTheTraysIconSize) {
    tray.SetIconVisible(true);
    HINSTANCE self = GetModuleHandleW(nullptr);
    EXPECT_EQ(tray.LoadIcons(self, IDI_FRAME0 + 200, 8), 0);
    EXPECT_EQ(tray.IconCount(), 8) << "a failed load keeps the frames there are";
    EXPECT_EQ(tray.LoadIcons(self, IDI_FRAME0 + 4, 8), 4);
    EXPECT_EQ(tray.LoadIcons(self, IDI_FRAME0, 8), 8);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(shell.icon, &info));
    BITMAP bitmap{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_EQ(bitmap.bmWidth, GetSystemMetrics(SM_CXSMICON));
    EXPECT_TRUE(std::find(frames.begin(), frames.end(), shell.icon) == frames.end());
}

// The icon drawn over a background no picture uses, read back pixel by pixel.
std::vector<uint32_t> DrawnPixels(HICON icon, int size) {
    const uint32_t background = 0x00FF00FFu;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    UniqueScreenDC screen(GetDC(nullptr));
    UniqueHBitmap bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    UniqueHDC dc(CreateCompatibleDC(screen.get()));
    if (!bitmap || !dc || !bits) return {};
    auto* pixels = static_cast<uint32_t*>(bits);
    std::fill(pixels, pixels + size * size, background);
    HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
    if (icon) DrawIconEx(dc.get(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    GdiFlush();
    SelectObject(dc.get(), old);
    std::vector<uint32_t> drawn(pixels, pixels + size * size);
    for (uint32_t& p : drawn) p = p == background ? 0 : (p | 0xFF000000u);
    return drawn;
}

int PaintedPixels(const std::vector<uint32_t>& pixels) {
    return static_cast<int>(
        std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0; }));
}

int DifferentPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i];
    return count;
}

UniqueHIcon LoadSized(int id, int size) {
    return UniqueHIcon(static_cast<HICON>(LoadImageW(
        GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

int IconWidth(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return 0;
    UniqueHBitmap color(info.hbmColor), mask(info.hbmMask);
    BITMAP bitmap{};
    GetObjectW(color ? color.get() : mask.get(), sizeof bitmap, &bitmap);
    return bitmap.bmWidth;
}

// The still picture shown while the breaks are paused, at every size a tray asks for
// (small icons at 100, 125, 150 and 200 percent): loaded at that size, painted, and
// not the first frame's picture.
TEST(TrayPictures, PausedPictureLoadsAtEachTraySizeAndDiffersFromTheFirstFrame) {
    for (int size : {16, 20, 24, 32}) {
        SCOPED_TRACE(size);
        UniqueHIcon paused = LoadSized(IDI_PAUSED, size), frame = LoadSized(IDI_FRAME0, size);
        ASSERT_TRUE(paused);
        ASSERT_TRUE(frame);
        EXPECT_EQ(IconWidth(paused.get()), size);
        // What the checks below tell apart: nothing drawn reads as blank, and two
        // loads of one picture read as the same.
        EXPECT_EQ(PaintedPixels(DrawnPixels(nullptr, size)), 0);
        const auto framePixels = DrawnPixels(frame.get(), size);
        EXPECT_EQ(
            DifferentPixels(framePixels, DrawnPixels(LoadSized(IDI_FRAME0, size).get(), size)), 0);

        const auto pausedPixels = DrawnPixels(paused.get(), size);
        ASSERT_EQ(pausedPixels.size(), static_cast<size_t>(size * size));
        // Fills the square bar the rounded corners, as the frames do.
        EXPECT_GT(PaintedPixels(pausedPixels), size * size * 9 / 10);
        // The pause sign covers a good part of the picture.
        EXPECT_GT(DifferentPixels(pausedPixels, framePixels), size * size / 8);
    }
}

// ---- Wine's notification area --------------------------------------------------------

struct Pixels {
    int count = 0;
    POINT center{};
};

// Where a colour shows in the bottom-right corner of the screen (the tray).
Pixels FindColor(const std::string& shot, COLORREF color) {
    const int left = 824, top = 738;
    char hex[16];
    snprintf(hex, sizeof hex, "#%02X%02X%02X", GetRValue(color), GetGValue(color),
             GetBValue(color));
    // Every pixel as a line of text; a failed conversion fails the test instead of
    // reading as "the colour is not there".
    auto r = test::RunUnixChecked("convert '" + shot + "' -crop 200x30+" + std::to_string(left) +
                                      "+" + std::to_string(top) + " +repage txt:-",
                                  true);
    Pixels p;
    long sx = 0, sy = 0;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        int x, y;
        std::transform(line.begin(), line.end(), line.begin(), ::toupper);
        if (line.find(hex) == std::string::npos) continue;
        if (sscanf(line.c_str(), "%d,%d:", &x, &y) != 2) continue;
        ++p.count;
        sx += x;
        sy += y;
    }
    if (p.count) p.center = {left + sx / p.count, top + sy / p.count};
    return p;
}

// Waits (pumping) until the colour shows, or no longer shows, in the tray.
Pixels WaitForColor(const std::string& name, COLORREF color, bool present) {
    Pixels p;
    for (int i = 0; i < 40; ++i) {
        test::PumpFor(250);
        p = FindColor(test::Screenshot(name), color);
        if ((p.count >= 100) == present) break;
    }
    return p;
}

bool TooltipShows(const std::wstring& text) {
    for (HWND w : test::FindTopWindows(L"tooltips_class32", L"")) {
        wchar_t buffer[256] = L"";
        DWORD_PTR n = 0;
        if (!IsWindowVisible(w)) continue;
        SendMessageTimeoutW(w, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                            2000, &n);
        if (text == buffer) return true;
    }
    return false;
}

using test::Xdo;

class TrayIconOnDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<UniqueHIcon> icons;
        icons.push_back(SolidIcon(FrameColors[0]));
        icons.push_back(SolidIcon(FrameColors[1]));
        tray.SetIcons(std::move(icons));
        events.Attach(tray);
        Xdo("mousemove 500 300");
    }
    bool ShellHasIcon() {
        NOTIFYICONDATAW probe{};
        probe.cbSize = sizeof probe;
        probe.hWnd = tray.CallbackWindow();
        probe.uID = tray.IconId();
        return Shell_NotifyIconW(NIM_MODIFY, &probe) != FALSE;
    }

    TrayIcon tray{nullptr};
    Events events;
};

TEST_F(TrayIconOnDesktop, IconShowsAnswersThePointerAndGoesAway) {
    tray.SetIconVisible(true);
    ASSERT_TRUE(tray.InShell());
    const Pixels icon = WaitForColor("tray-shown", FrameColors[0], true);
    ASSERT_GE(icon.count, 100) << "icon not seen in the tray area";
    EXPECT_GE(icon.center.x, 990);
    EXPECT_GE(icon.center.y, 740);

    tray.SetHint(L"Tarvel - 00:49:59  left");
    const std::string at = std::to_string(icon.center.x) + " " + std::to_string(icon.center.y);
    Xdo("mousemove " + at);
    EXPECT_TRUE(test::PumpUntil([&] { return events.move > 0; }, 10000));
    EXPECT_TRUE(test::PumpUntil([] { return TooltipShows(L"Tarvel - 00:49:59  left"); }, 15000));

    Xdo("click 1");
    EXPECT_TRUE(test::PumpUntil([&] { return events.click == 1; }, 10000));
    Xdo("click --repeat 2 --delay 60 1");
    EXPECT_TRUE(test::PumpUntil([&] { return events.dblClick == 1; }, 10000));
    Xdo("click 3");
    EXPECT_TRUE(test::PumpUntil([&] { return events.rightClick == 1; }, 10000));
    EXPECT_LE(std::abs(events.rightAt.x - icon.center.x), 12);
    test::PumpFor(GetDoubleClickTime() + 300);
    EXPECT_EQ(events.click, 1) << "a double click raised a click too";

    // Disabled: the pointer does nothing.
    tray.SetEnabled(false);
    const Events before = events;
    Xdo("mousemove " + std::to_string(icon.center.x + 1) + " " + std::to_string(icon.center.y) +
        " click 1 click 3");
    test::PumpFor(GetDoubleClickTime() + 500);
    EXPECT_EQ(events.Total(), before.Total());
    Xdo("mousemove 500 300");

    tray.SetIconVisible(false);
    EXPECT_FALSE(ShellHasIcon());
    EXPECT_LT(WaitForColor("tray-removed", FrameColors[0], false).count, 100);
}

TEST_F(TrayIconOnDesktop, AnimationChangesTheIconOnScreen) {
    tray.SetIconVisible(true);
    ASSERT_GE(WaitForColor("tray-frame0", FrameColors[0], true).count, 100);
    tray.SetCycleInterval(200);
    tray.SetCycleIcons(true);
    EXPECT_GE(WaitForColor("tray-frame1", FrameColors[1], true).count, 100);
}

TEST_F(TrayIconOnDesktop, TaskbarCreatedPutsALostIconBack) {
    tray.SetIconVisible(true);
    ASSERT_TRUE(ShellHasIcon());
    NOTIFYICONDATAW gone{};
    gone.cbSize = sizeof gone;
    gone.hWnd = tray.CallbackWindow();
    gone.uID = tray.IconId();
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &gone));  // as if the shell had restarted
    ASSERT_FALSE(ShellHasIcon());

    SendMessageW(tray.CallbackWindow(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(ShellHasIcon());
    EXPECT_GE(WaitForColor("tray-readded", FrameColors[0], true).count, 100);
}

}  // namespace
