// A veil over every monitor: a dimmed, topmost window on each that shows a large
// centred title and below it a count, and that never takes the foreground or the
// keyboard, so keys typed go on to where they went. Its windows exist only while
// it shows. It has no timer of its own: its owner sets the count.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// One monitor as the veil covers it: its rectangle on the virtual screen and the
// DPI its text is sized for.
struct VeilMonitor {
    RECT rect{};
    UINT dpi = 96;
};
using MonitorList = std::function<std::vector<VeilMonitor>()>;

// The system's monitors (EnumDisplayMonitors), each at its own DPI where the
// system tells it (GetDpiForMonitor), else at the screen's.
std::vector<VeilMonitor> DisplayMonitors();

class Veil {
public:
    // How opaque the dimming is, of 255.
    static constexpr BYTE kAlpha = 180;
    // Text heights in pixels at 96 DPI, scaled to each monitor's.
    static constexpr int kTitleHeight = 40;
    static constexpr int kSecondsHeight = 72;

    explicit Veil(MonitorList monitors = DisplayMonitors);
    ~Veil();
    Veil(const Veil&) = delete;
    Veil& operator=(const Veil&) = delete;

    // The window that owns the veil's windows from the next Show on: an owned window
    // has no taskbar button, whatever the shell makes of tool windows.
    void SetOwner(HWND owner) { owner_ = owner; }

    // Covers every monitor the list names (again, when already shown); throws
    // TarvelError when a window cannot be made, and then shows none.
    void Show(const std::wstring& title, const std::wstring& seconds);
    // Destroys the windows; nothing when not shown.
    void Hide();
    bool Shown() const { return !panes_.empty(); }
    // New texts for every window (repainted, not remade).
    void SetText(const std::wstring& title);
    void SetSeconds(const std::wstring& seconds);
    const std::wstring& Text() const { return title_; }
    const std::wstring& Seconds() const { return seconds_; }

    // A mouse button pressed on any of its windows. The handler may hide or destroy
    // the veil: nothing of it is touched after the handler returns.
    std::function<void()> OnClick;

    // One window per monitor, in the list's order, while shown.
    std::vector<HWND> Windows() const;
    // The title font's height in pixels in the given window (for tests and layout).
    int TitleFontHeight(size_t window) const;

private:
    class Pane;
    friend class Pane;
    void Clicked();
    // The monitors changed while shown: every window is placed again.
    void Replace();

    MonitorList monitors_;
    HWND owner_ = nullptr;
    std::wstring title_;
    std::wstring seconds_;
    std::vector<std::unique_ptr<Pane>> panes_;
};
