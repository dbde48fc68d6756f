#include "ui/MediaPlayerControl.h"

#include "base/Errors.h"
#include "ui/Application.h"
#include "ui/Form.h"

namespace {
constexpr int kPlayId = 1;
constexpr int kStopId = 2;
}  // namespace

MediaPlayerControl::MediaPlayerControl(Form* owner, std::wstring name, ControlDesc desc)
    : Control(owner, std::move(name), ComponentKind::MediaPlayer, std::move(desc)) {
    player_.SetNotify(true);
    player_.OnModeChange = [this] { UpdateButtons(); };
}

MediaPlayerControl::~MediaPlayerControl() {
    player_.OnModeChange = nullptr;
    player_.Close();
}

const wchar_t* MediaPlayerControl::WindowClassName() const {
    RegisterWindowClass(L"TarvelMediaPlayer", CS_HREDRAW | CS_VREDRAW);
    return L"TarvelMediaPlayer";
}

bool MediaPlayerControl::PlayEnabled() const {
    return Enabled() && player_.IsOpen() && player_.Mode() != MediaMode::Playing;
}

bool MediaPlayerControl::StopEnabled() const {
    return Enabled() && player_.IsOpen() && player_.Mode() == MediaMode::Playing;
}

void MediaPlayerControl::ClickPlay() {
    if (PlayEnabled()) player_.Play();
}

void MediaPlayerControl::ClickStop() {
    if (StopEnabled()) player_.Stop();
}

void MediaPlayerControl::AfterCreate() {
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
    play_.reset(CreateWindowExW(0, L"BUTTON", L"Play", style, 0, 0, 0, 0, Handle(),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPlayId)),
                                GetModuleHandleW(nullptr), nullptr));
    ThrowLastErrorIf(!play_, L"Cannot create the buttons of " + Name());
    stop_.reset(CreateWindowExW(0, L"BUTTON", L"Stop", style, 0, 0, 0, 0, Handle(),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStopId)),
                                GetModuleHandleW(nullptr), nullptr));
    ThrowLastErrorIf(!stop_, L"Cannot create the buttons of " + Name());
    LayoutButtons();
    UpdateButtons();
}

void MediaPlayerControl::PushBounds() {
    Control::PushBounds();
    LayoutButtons();
}

void MediaPlayerControl::PushEnabled() {
    Control::PushEnabled();
    UpdateButtons();
}

// Two square-ish buttons side by side, sharing the width.
void MediaPlayerControl::LayoutButtons() {
    if (!Handle() || !play_) return;
    RECT client;
    GetClientRect(Handle(), &client);
    const int half = (client.right - client.left) / 2;
    MoveWindow(play_.get(), 0, 0, half, client.bottom, TRUE);
    MoveWindow(stop_.get(), half, 0, client.right - half, client.bottom, TRUE);
}

void MediaPlayerControl::UpdateButtons() {
    if (!play_) return;
    const bool canPlay = PlayEnabled();
    const bool canStop = StopEnabled();
    // A button that goes grey while it has the focus hands it to the other one, so
    // the keyboard user is not left without a focus.
    const HWND focus = GetFocus();
    if (focus == play_.get() && !canPlay && canStop) ::SetFocus(stop_.get());
    if (focus == stop_.get() && !canStop && canPlay) ::SetFocus(play_.get());
    EnableWindow(play_.get(), canPlay);
    EnableWindow(stop_.get(), canStop);
    InvalidateRect(play_.get(), nullptr, TRUE);
    InvalidateRect(stop_.get(), nullptr, TRUE);
}

void MediaPlayerControl::DrawButton(const DRAWITEMSTRUCT& item) const {
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    UINT state = DFCS_BUTTONPUSH;
    if (item.itemState & ODS_SELECTED) state |= DFCS_PUSHED;
    DrawFrameControl(dc, &r, DFC_BUTTON, state);

    const bool enabled = !(item.itemState & ODS_DISABLED);
    const bool isPlay = item.hwndItem == play_.get();
    const int h = r.bottom - r.top;
    const int size = (h * 5) / 12;  // the glyph's edge
    const int shift = (item.itemState & ODS_SELECTED) ? 1 : 0;
    const int cx = (r.left + r.right) / 2 + shift;
    const int cy = (r.top + r.bottom) / 2 + shift;
    const COLORREF colour = !enabled ? GetSysColor(COLOR_GRAYTEXT)
                            : isPlay ? RGB(0, 128, 0)
                                     : RGB(0, 0, 0);
    UniqueHBrush brush(CreateSolidBrush(colour));
    HGDIOBJ oldBrush = SelectObject(dc, brush.get());
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    if (isPlay) {
        POINT triangle[3] = {{cx - size / 2, cy - size / 2 - 1},
                             {cx - size / 2, cy + size / 2 + 1},
                             {cx + size / 2 + 1, cy}};
        Polygon(dc, triangle, 3);
    } else {
        Rectangle(dc, cx - size / 2, cy - size / 2, cx + size / 2 + 1, cy + size / 2 + 1);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    if (item.itemState & ODS_FOCUS) {
        RECT focus = r;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
}

LRESULT MediaPlayerControl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND from = reinterpret_cast<HWND>(lParam);
    const bool ours = from && (from == play_.get() || from == stop_.get());
    switch (message) {
        case WM_COMMAND:
            // Our buttons' ids are ours alone: never route them to the form's controls.
            if (!ours) break;
            if (HIWORD(wParam) == BN_CLICKED && from == play_.get()) Fire([this] { ClickPlay(); });
            if (HIWORD(wParam) == BN_CLICKED && from == stop_.get()) Fire([this] { ClickStop(); });
            return 0;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item.hwndItem != play_.get() && item.hwndItem != stop_.get()) break;
            DrawButton(item);
            return TRUE;
        }
        case WM_CTLCOLORBTN:
            if (ours) return reinterpret_cast<LRESULT>(BrushFor(EffectiveColor()));
            break;
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(Handle(), &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, BrushFor(EffectiveColor()));
            return 1;
        }
        default: break;
    }
    return Control::HandleMessage(message, wParam, lParam);
}
