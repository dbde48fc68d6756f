#include "ui/Veil.h"

#include <algorithm>

#include "base/Barrier.h"
#include "base/Errors.h"
#include "base/Handles.h"
#include "base/LazyImport.h"
#include "base/Window.h"
#include "ui/Graphics.h"

namespace {

const wchar_t kClass[] = L"TarvelVeil";
// No taskbar button, never the foreground, above every ordinary window, dimmed.
constexpr DWORD kExStyle = WS_EX_NOACTIVATE | WS_EX_TOPMOST | WS_EX_LAYERED | WS_EX_TOOLWINDOW;
// Room between the title and the count, in 96-DPI pixels.
constexpr int kGap = 24;

UINT ScreenDpi() {
    UniqueScreenDC screen(GetDC(nullptr));
    const int dpi = screen ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// shcore.dll exists from Windows 8.1 on; before, every monitor has the screen's DPI.
UINT MonitorDpi(HMONITOR monitor) {
    using GetDpiForMonitorFn = HRESULT WINAPI(HMONITOR, int, UINT*, UINT*);
    static LazyImport<GetDpiForMonitorFn> getDpi{L"shcore.dll", "GetDpiForMonitor"};
    constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
    UINT x = 0, y = 0;
    if (getDpi && SUCCEEDED(getDpi.get()(monitor, kEffectiveDpi, &x, &y)) && y > 0) return y;
    return ScreenDpi();
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM lp) {
    return Barrier(FALSE, [&] {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (!GetMonitorInfoW(monitor, &info)) {
            TraceLastError(L"GetMonitorInfo");
            return TRUE;
        }
        reinterpret_cast<std::vector<VeilMonitor>*>(lp)->push_back(
            {info.rcMonitor, MonitorDpi(monitor)});
        return TRUE;
    });
}

UniqueHFont VeilFont(int height96, UINT dpi) {
    return UniqueHFont(CreateFontW(-MulDiv(height96, static_cast<int>(dpi), 96), 0, 0, 0,
                                   FW_SEMIBOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                   DEFAULT_PITCH | FF_SWISS, L"Segoe UI"));
}

// BeginPaint's state, given back with EndPaint.
class PaintScope {
public:
    explicit PaintScope(HWND hwnd) : hwnd_(hwnd) { dc_ = BeginPaint(hwnd, &ps_); }
    ~PaintScope() { EndPaint(hwnd_, &ps_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_ = nullptr;
};

}  // namespace

std::vector<VeilMonitor> DisplayMonitors() {
    std::vector<VeilMonitor> monitors;
    if (!EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors)))
        TraceLastError(L"EnumDisplayMonitors");
    if (monitors.empty()) {
        // Still the whole primary screen rather than nothing at all.
        monitors.push_back(
            {{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, ScreenDpi()});
    }
    return monitors;
}

// One monitor's window.
class Veil::Pane : public Window {
public:
    Pane(Veil& veil, const VeilMonitor& monitor) : veil_(veil) {
        RegisterWindowClass(kClass);
        ThrowLastErrorIf(!CreateHandle(kClass, veil.title_.c_str(), WS_POPUP, kExStyle,
                                       monitor.rect.left, monitor.rect.top, 0, 0, veil.owner_),
                         L"Cannot create the veil's window");
        ThrowLastErrorIf(!SetLayeredWindowAttributes(Handle(), 0, kAlpha, LWA_ALPHA),
                         L"Cannot dim the veil's window");
        Place(monitor);
    }
    ~Pane() override { DestroyHandle(); }  // before its fonts go

    void Place(const VeilMonitor& monitor) {
        if (monitor.dpi != dpi_ || !titleFont_) {
            titleFont_ = VeilFont(kTitleHeight, monitor.dpi);
            secondsFont_ = VeilFont(kSecondsHeight, monitor.dpi);
            dpi_ = monitor.dpi;
        }
        const RECT& r = monitor.rect;
        ThrowLastErrorIf(!SetWindowPos(Handle(), HWND_TOPMOST, r.left, r.top, r.right - r.left,
                                       r.bottom - r.top, SWP_NOACTIVATE),
                         L"Cannot place the veil's window");
        InvalidateRect(Handle(), nullptr, FALSE);
    }
    void ShowInactive() { ShowWindow(Handle(), SW_SHOWNOACTIVATE); }
    HFONT TitleFont() const { return titleFont_.get(); }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            // A click must not make it the foreground window: the keyboard stays where it
            // was. The button message itself still comes here, so it never reaches the
            // window below.
            case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
            case WM_XBUTTONDOWN:
                // Nothing of this object may be touched after this call: the handler may
                // have hidden the veil, and with it this window.
                veil_.Clicked();
                return message == WM_XBUTTONDOWN ? TRUE : 0;
            case WM_DISPLAYCHANGE:
                veil_.Replace();  // as above: this window may be gone
                return 0;
            case WM_ERASEBKGND: return 1;  // WM_PAINT fills it all
            case WM_PAINT: Paint(); return 0;
            default: return DefaultHandling(message, wParam, lParam);
        }
    }

private:
    void Paint() {
        PaintScope paint(Handle());
        HDC dc = paint.dc();
        RECT client{};
        GetClientRect(Handle(), &client);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));

        // The title wraps within most of the width; both lines together sit centred.
        const int margin = (client.right - client.left) / 10;
        RECT title{client.left + margin, 0, client.right - margin, 0};
        RECT seconds = title;
        const UINT format = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
        {
            SelectedObject font(dc, titleFont_.get());
            DrawTextW(dc, veil_.title_.c_str(), -1, &title, format | DT_CALCRECT);
        }
        {
            SelectedObject font(dc, secondsFont_.get());
            DrawTextW(dc, veil_.seconds_.c_str(), -1, &seconds, format | DT_CALCRECT);
        }
        const int gap = MulDiv(kGap, static_cast<int>(dpi_), 96);
        const int titleHeight = title.bottom - title.top;
        const int secondsHeight = seconds.bottom - seconds.top;
        const int top =
            client.top + (client.bottom - client.top - titleHeight - gap - secondsHeight) / 2;
        title = {client.left + margin, top, client.right - margin, top + titleHeight};
        seconds = {client.left + margin, title.bottom + gap, client.right - margin,
                   title.bottom + gap + secondsHeight};
        {
            SelectedObject font(dc, titleFont_.get());
            DrawTextW(dc, veil_.title_.c_str(), -1, &title, format);
        }
        {
            SelectedObject font(dc, secondsFont_.get());
            DrawTextW(dc, veil_.seconds_.c_str(), -1, &seconds, format);
        }
    }

    Veil& veil_;
    UINT dpi_ = 0;
    UniqueHFont titleFont_;
    UniqueHFont secondsFont_;
};

Veil::Veil(MonitorList monitors) : monitors_(std::move(monitors)) {}

Veil::~Veil() { Hide(); }

void Veil::Show(const std::wstring& title, const std::wstring& seconds) {
    Hide();
    title_ = title;
    seconds_ = seconds;
    std::vector<std::unique_ptr<Pane>> panes;
    for (const VeilMonitor& monitor : monitors_())
        panes.push_back(std::make_unique<Pane>(*this, monitor));
    panes_ = std::move(panes);
    for (auto& pane : panes_) pane->ShowInactive();
}

void Veil::Hide() { panes_.clear(); }

void Veil::SetText(const std::wstring& title) {
    title_ = title;
    for (auto& pane : panes_) {
        SetWindowTextW(pane->Handle(), title_.c_str());
        InvalidateRect(pane->Handle(), nullptr, FALSE);
    }
}

void Veil::SetSeconds(const std::wstring& seconds) {
    seconds_ = seconds;
    for (auto& pane : panes_) InvalidateRect(pane->Handle(), nullptr, FALSE);
}

std::vector<HWND> Veil::Windows() const {
    std::vector<HWND> windows;
    for (const auto& pane : panes_) windows.push_back(pane->Handle());
    return windows;
}

int Veil::TitleFontHeight(size_t window) const {
    if (window >= panes_.size()) return 0;
    UniqueScreenDC screen(GetDC(nullptr));
    if (!screen) return 0;
    SelectedObject font(screen.get(), panes_[window]->TitleFont());
    TEXTMETRICW metrics{};
    return GetTextMetricsW(screen.get(), &metrics) ? metrics.tmHeight : 0;
}

void Veil::Clicked() {
    if (!OnClick) return;
    // A copy: the handler may destroy this veil, and with it OnClick.
    auto handler = OnClick;
    handler();
}

void Veil::Replace() {
    // Each window gets the message; placing them on the same list again changes nothing.
    const std::vector<VeilMonitor> monitors = monitors_();
    for (size_t i = 0; i < panes_.size() && i < monitors.size(); ++i) panes_[i]->Place(monitors[i]);
    for (size_t i = panes_.size(); i < monitors.size(); ++i) {
        panes_.push_back(std::make_unique<Pane>(*this, monitors[i]));
        panes_.back()->ShowInactive();
    }
    if (panes_.size() > monitors.size()) panes_.resize(monitors.size());
}
