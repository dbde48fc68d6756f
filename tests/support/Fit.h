// Whether a window's texts fit, asked of the controls themselves and measured
// with the system's own text functions in each control's font: never with the
// product's layout code, so a fault there cannot hide itself. Each check returns
// one line per fault, naming the window, so a test can report them all.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace test {

std::wstring WithoutAccessMarks(const std::wstring& text);

// Per-monitor DPI aware, as the programs' manifests declare: else Wine shows the
// process at 96 DPI whatever the prefix says. Call before the first window.
void BecomeDpiAware();
// The DPI of the prefix the test runs in (TARVEL_PREFIX_DPI), 96 when not set.
int PrefixDpi();
// The caption of a tab control's item.
std::wstring TabCaption(HWND tabs, int index);

// The text's extent on one line in the window's own font (WM_GETFONT).
SIZE TextExtent(HWND window, const std::wstring& text);
// What DrawText DT_CALCRECT gives in the window's font: on one line, or broken
// into lines at `width` when it wraps.
SIZE DrawnTextSize(HWND window, const std::wstring& text, bool wraps, int width);
// What a button, check box or radio button says it needs (BCM_GETIDEALSIZE,
// common controls 6): at `width` for a multi-line one, else on one line.
SIZE IdealSize(HWND button, int width = 0);

// How a test names a window in its messages, and what only the form knows of it.
struct FitWindow {
    std::string name;
    bool wraps = false;  // a label that breaks its text into lines
};
using FitNamer = std::function<FitWindow(HWND)>;

// Two siblings laid out on top of each other on purpose.
struct DesignedOverlap {
    std::string first, second, why;
};

// Every visible window under top whose text is its own: push buttons, check and
// radio boxes (their ideal size), group boxes, owner-drawn buttons and labels
// (DrawText), tab captions (item rectangles), status bar parts, combo and list
// box items; with a tally, it counts by kind what it measured.
using FitTally = std::map<std::string, int>;
std::vector<std::string> TextFaults(HWND top, const FitNamer& name, FitTally* tally = nullptr);
// Every visible window under top lies inside its parent's client area and clear
// of its visible siblings. Allowed: a group box around what it holds, up-down
// arrows on their buddy's edge (at most two edges wide), and the overlaps named.
std::vector<std::string> LayoutFaults(HWND top, const FitNamer& name,
                                      const std::vector<DesignedOverlap>& designed = {});
// The window fits a 1024x768 screen and lies on the screen it is shown on.
std::vector<std::string> ScreenFaults(HWND top, const std::string& name);

// A popup menu's items but separators, as shown: each one's text, its extent in
// the system's menu font at the given DPI, and the items of the submenu it opens.
struct MenuItemFit {
    std::wstring text;
    int width = 0;
    std::vector<MenuItemFit> submenu;
};
std::vector<MenuItemFit> MenuItems(HMENU menu, int dpi);
// A menu and each submenu on its own is as wide as its widest item with the check
// column and the submenu arrow beside it, and the system never cuts an item: each
// must fit a 1024 px screen. One line per menu that does not, naming the item that
// opens it; the top level is `name`.
std::vector<std::string> MenuFaults(const std::vector<MenuItemFit>& items, const std::string& name);

}  // namespace test
