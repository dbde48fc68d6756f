#include "ui/Control.h"

#include <windowsx.h>
#include <commctrl.h>

#include <exception>

#include "base/Errors.h"
#include "ui/Application.h"
#include "ui/Form.h"

namespace {

// Tooltips break lines at CR LF; picture hints join their lines with a lone CR.
std::wstring TooltipText(const std::wstring& hint) {
    std::wstring text;
    text.reserve(hint.size());
    for (size_t i = 0; i < hint.size(); ++i) {
        text += hint[i];
        if (hint[i] == L'\r' && (i + 1 >= hint.size() || hint[i + 1] != L'\n')) text += L'\n';
    }
    return text;
}

bool IsAncestor(const Control* ancestor, const Control* control) {
    for (const Control* p = control->Parent(); p; p = p->Parent())
        if (p == ancestor) return true;
    return false;
}

}  // namespace

Control::Control(Form* owner, std::wstring name, ComponentKind kind, ControlDesc desc)
    : Component(owner, std::move(name), kind),
      form_(owner),
      parent_(desc.parent),
      caption_(std::move(desc.text)),
      hint_(std::move(desc.hint)),
      flags_(desc.flags),
      enabled_(!(desc.flags & Flag::Disabled)),
      visible_(!(desc.flags & Flag::Hidden)),
      tabOrder_(desc.tabOrder),
      left_(desc.left),
      top_(desc.top),
      width_(desc.width),
      height_(desc.height),
      align_(desc.align),
      font_(std::move(desc.font)),
      color_(desc.color),
      alignment_(desc.alignment),
      itemHeight_(desc.itemHeight) {
    id_ = form_->RegisterControl(this);
    if (flags_ & Flag::HandCursor) cursor_ = IDC_HAND;
}

Control::~Control() {
    form_->UnregisterControl(this);
    if (toolAdded_ && form_->HintWindow() && Handle()) {
        TTTOOLINFOW ti{};
        ti.cbSize = TTTOOLINFOW_V2_SIZE;
        ti.hwnd = GetParent(Handle());
        ti.uId = reinterpret_cast<UINT_PTR>(Handle());
        SendMessageW(form_->HintWindow(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    DestroyHandle();
}

HWND Control::ParentHandle() const { return parent_ ? parent_->Handle() : form_->Handle(); }

// ---- Text ------------------------------------------------------------------------------

void Control::SetCaption(const std::wstring& caption) {
    caption_ = caption;
    if (Handle()) PushText(Caption());
    CaptionChanged();
}

void Control::PushText(const std::wstring& text) {
    if (!Handle()) return;
    pushing_ = true;
    SetWindowTextW(Handle(), text.c_str());
    pushing_ = false;
}

void Control::SetHint(const std::wstring& hint) {
    hint_ = hint;
    UpdateTooltip();
}

void Control::UpdateTooltip() {
    if (!Handle() || !ShowsHint()) return;
    HWND tip = form_->EnsureHintWindow();
    if (!tip) return;
    std::wstring text = TooltipText(hint_);
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = GetParent(Handle());
    ti.uId = reinterpret_cast<UINT_PTR>(Handle());
    ti.lpszText = text.data();
    if (!toolAdded_) {
        toolAdded_ = SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
    } else {
        SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

void Control::CancelHint() {
    if (form_->HintWindow()) SendMessageW(form_->HintWindow(), TTM_POP, 0, 0);
}

// ---- State -----------------------------------------------------------------------------

void Control::SetEnabled(bool enabled) {
    enabled_ = enabled;
    PushEnabled();
}

void Control::PushEnabled() {
    if (Handle()) {
        EnableWindow(Handle(), Enabled());
        Invalidate();
    }
}

void Control::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    PushVisible();
    if (align_ != Align::None) form_->Realign();
}

void Control::PushVisible() {
    if (Handle()) ShowWindow(Handle(), visible_ ? SW_SHOWNA : SW_HIDE);
}

bool Control::Showing() const {
    if (!visible_) return false;
    return parent_ ? parent_->Showing() : form_->Visible();
}

// ---- Bounds ----------------------------------------------------------------------------

void Control::StoreBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
}

void Control::SetBounds(int left, int top, int width, int height) {
    bool resized = width != width_ || height != height_;
    StoreBounds(left, top, width, height);
    if (Handle()) PushBounds();
    if (resized) form_->Realign();
}

int Control::Scale(int units) const { return form_->Scale(units); }
int Control::Unscale(int pixels) const { return form_->Unscale(pixels); }
int Control::UnscaleUp(int pixels) const {
    int dpi = form_->Dpi();
    return static_cast<int>((static_cast<long long>(pixels) * 96 + dpi - 1) / dpi);
}

RECT Control::PixelBounds() const {
    // Edges scale one by one, so a control that ends where its parent ends in units
    // also does in pixels, whatever the rounding.
    return RECT{Scale(left_), Scale(top_), Scale(left_ + width_), Scale(top_ + height_)};
}

void Control::PushBounds() {
    RECT r = PixelBounds();
    SetWindowPos(Handle(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Control::Invalidate() const {
    if (Handle()) InvalidateRect(Handle(), nullptr, TRUE);
}

// ---- Font and colour -------------------------------------------------------------------

Font Control::EffectiveFont() const {
    return font_.Over(parent_ ? parent_->EffectiveFont() : form_->GetFont());
}

HFONT Control::FontHandle() const { return form_->FontHandle(EffectiveFont()); }

void Control::SetFont(const FontSpec& font) {
    font_ = font;
    FontSettingChanged();
}

void Control::SetFontColor(COLORREF color) {
    font_.color = color;
    FontSettingChanged();
}

void Control::SetFontUnderline(bool underline) {
    font_.underline = underline;
    FontSettingChanged();
}

void Control::SetFontBold(bool bold) {
    font_.bold = bold;
    FontSettingChanged();
}

void Control::FontSettingChanged() {
    ParentFontChanged();
    for (Control* c : form_->Controls())
        if (c && IsAncestor(this, c)) c->ParentFontChanged();
}

void Control::ParentFontChanged() {
    PushFont();
    FontChanged();
    Invalidate();
}

void Control::PushFont() {
    if (Handle()) SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), TRUE);
}

COLORREF Control::EffectiveColor() const {
    if (color_ != clr::Default) return color_;
    return parent_ ? parent_->EffectiveColor() : clr::BtnFace;
}

void Control::SetColor(COLORREF color) {
    color_ = color;
    Invalidate();
}

HBRUSH Control::ControlColor(HDC dc) {
    COLORREF back = EffectiveColor();
    SetTextColor(dc, ResolveColor(EffectiveFont().color));
    SetBkColor(dc, ResolveColor(back));
    return BrushFor(back);
}

// ---- Focus -----------------------------------------------------------------------------

void Control::SetFocus() {
    if (Handle()) ::SetFocus(Handle());
}

bool Control::Focused() const {
    HWND focus = GetFocus();
    return focus && OwnsWindow(focus);
}

// ---- Window ----------------------------------------------------------------------------

DWORD Control::WindowStyle() const {
    DWORD style = WS_CHILD;
    if (visible_) style |= WS_VISIBLE;
    if (!Enabled()) style |= WS_DISABLED;
    if (TabStop()) style |= WS_TABSTOP;
    return style;
}

void Control::CreateWindowTree() {
    if (Handle()) return;
    if (parent_ && !parent_->Handle()) parent_->CreateWindowTree();
    HWND parentWnd = ParentHandle();
    if (!parentWnd) return;
    RECT r = PixelBounds();
    HMENU id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_));
    std::wstring text = Caption();
    const bool created =
        OwnWindowClass()
            ? CreateHandle(WindowClassName(), text.c_str(), WindowStyle(), WindowExStyle(), r.left,
                           r.top, r.right - r.left, r.bottom - r.top, parentWnd, id)
            : CreateSubclassedHandle(WindowClassName(), text.c_str(), WindowStyle(),
                                     WindowExStyle(), r.left, r.top, r.right - r.left,
                                     r.bottom - r.top, parentWnd, id);
    ThrowLastErrorIf(!created, L"Cannot create the window of " + Name());
    toolAdded_ = false;  // a new window has no hint yet
    PushFont();
    AfterCreate();
    UpdateTooltip();
}

void Control::Refresh() {
    if (!Handle()) return;
    PushBounds();
    PushFont();
    FontChanged();
    Invalidate();
}

void Control::Click() {
    if (OnClick) OnClick();
}

void Control::Fire(const std::function<void()>& handler) {
    if (!handler) return;
    // A copy: the handler may replace itself.
    auto run = handler;
    Application::Instance().Guard(run);
}

void Control::TrackMouse() {
    if (mouseInside_) return;
    mouseInside_ = true;
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, Handle(), 0};
    TrackMouseEvent(&tme);
    Fire(OnMouseEnter);
}

bool Control::ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            result = reinterpret_cast<LRESULT>(ControlColor(reinterpret_cast<HDC>(wParam)));
            return true;
        default: return false;
    }
}

LRESULT Control::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETCURSOR:
            if (cursor_ && LOWORD(lParam) == HTCLIENT) {
                ::SetCursor(LoadCursorW(nullptr, cursor_));
                return TRUE;
            }
            break;
        case WM_MOUSEMOVE: {
            TrackMouse();
            int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            if (OnMouseMove) Fire([this, x, y] { OnMouseMove(x, y); });
            break;
        }
        case WM_MOUSELEAVE:
            mouseInside_ = false;
            Fire(OnMouseLeave);
            break;
        case WM_SETFOCUS: {
            LRESULT r = DefaultHandling(message, wParam, lParam);
            Fire(OnEnter);
            return r;
        }
        case WM_KILLFOCUS: {
            LRESULT r = DefaultHandling(message, wParam, lParam);
            Fire([this] { Exiting(); });
            Fire(OnExit);
            return r;
        }
        case WM_GETFONT:
            // Our own classes draw with the control's font; tell whoever asks.
            if (OwnWindowClass()) return reinterpret_cast<LRESULT>(FontHandle());
            break;
        case WM_SETFONT:
            if (OwnWindowClass()) {
                if (LOWORD(lParam)) Invalidate();
                return 0;
            }
            break;
        case WM_NEXTDLGCTL:
            // Multi-line edits inside a container ask their parent to move the focus.
            return SendMessageW(form_->Handle(), message, wParam, lParam);
        default: {
            LRESULT result = 0;
            if (form_->RouteChildMessage(message, wParam, lParam, result)) return result;
            break;
        }
    }
    return DefaultHandling(message, wParam, lParam);
}

LRESULT Control::EraseBackground(HDC dc) const {
    RECT client;
    GetClientRect(Handle(), &client);
    FillRect(dc, &client, BrushFor(EffectiveColor()));
    return 1;
}
