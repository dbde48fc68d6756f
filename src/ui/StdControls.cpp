#include "ui/StdControls.h"

#include <windowsx.h>

#include "ui/Action.h"
#include "ui/Form.h"

// ---- GraphicControl --------------------------------------------------------------------

void GraphicControl::PaintBackground(HDC dc, const RECT& client) {
    HWND parent = GetParent(Handle());
    if (Transparent() && parent) {
        // Let the parent erase the area under us, in its own coordinates.
        POINT origin{0, 0};
        MapWindowPoints(Handle(), parent, &origin, 1);
        POINT old;
        OffsetViewportOrgEx(dc, -origin.x, -origin.y, &old);
        SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        SetViewportOrgEx(dc, old.x, old.y, nullptr);
        return;
    }
    FillRect(dc, &client, BrushFor(EffectiveColor()));
}

LRESULT GraphicControl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND: return 1;  // WM_PAINT draws everything
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(Handle(), &ps);
            RECT client;
            GetClientRect(Handle(), &client);
            PaintBackground(dc, client);
            Paint(dc, client);
            EndPaint(Handle(), &ps);
            return 0;
        }
        case WM_GETDLGCODE: return DLGC_STATIC;
        case WM_LBUTTONDOWN:
            pressed_ = true;
            SetCapture(Handle());
            return 0;
        case WM_LBUTTONUP: {
            bool wasPressed = pressed_;
            pressed_ = false;
            if (GetCapture() == Handle()) ReleaseCapture();
            RECT client;
            GetClientRect(Handle(), &client);
            POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (wasPressed && PtInRect(&client, pt)) Fire([this] { Click(); });
            return 0;
        }
        case WM_CAPTURECHANGED: pressed_ = false; break;
        case WM_ENABLE:
        case WM_UPDATEUISTATE: {
            LRESULT r = DefaultHandling(message, wParam, lParam);
            Invalidate();
            return r;
        }
        default: break;
    }
    return Control::HandleMessage(message, wParam, lParam);
}

// ---- Label -----------------------------------------------------------------------------

Label::Label(Form* owner, std::wstring name, ControlDesc desc)
    : GraphicControl(owner, std::move(name), ComponentKind::Label, std::move(desc)) {
    AdjustSize();
}

const wchar_t* Label::WindowClassName() const {
    RegisterWindowClass(L"TarvelLabel", CS_HREDRAW | CS_VREDRAW);
    return L"TarvelLabel";
}

void Label::SetAlignment(TextAlign alignment) {
    alignment_ = alignment;
    Invalidate();
}

void Label::CaptionChanged() {
    AdjustSize();
    Invalidate();
}

UINT Label::TextFormat() const {
    UINT format = DT_EXPANDTABS;
    if (Flags() & Flag::WordWrap) format |= DT_WORDBREAK;
    if (alignment_ == TextAlign::Center) format |= DT_CENTER;
    if (alignment_ == TextAlign::Right) format |= DT_RIGHT;
    return format;
}

void Label::AdjustSize() {
    if (!AutoSize()) return;
    std::wstring text = Caption();
    // An empty label keeps the height of one line.
    if (text.empty() || text == L"&") text += L" ";
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FontHandle());
    RECT r{0, 0, (Flags() & Flag::WordWrap) ? Scale(Width()) : 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | (TextFormat() & ~static_cast<UINT>(DT_CENTER | DT_RIGHT)));
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    int width = UnscaleUp(r.right - r.left), height = UnscaleUp(r.bottom - r.top);
    int left = Left();
    // A right-aligned label keeps its right edge where it was.
    if (alignment_ == TextAlign::Right) left += Width() - width;
    if (Flags() & Flag::WordWrap) width = Width();
    StoreBounds(left, Top(), width, height);
    if (Handle()) PushBounds();
}

void Label::Paint(HDC dc, const RECT& client) {
    HGDIOBJ old = SelectObject(dc, FontHandle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Enabled() ? ResolveColor(EffectiveFont().color) : GetSysColor(COLOR_GRAYTEXT));
    UINT format = TextFormat();
    if (SendMessageW(Handle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) format |= DT_HIDEPREFIX;
    RECT r = client;
    std::wstring text = Caption();
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    SelectObject(dc, old);
}

LRESULT Label::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return GraphicControl::HandleMessage(message, wParam, lParam);
}

// ---- Panel -----------------------------------------------------------------------------

Panel::Panel(Form* owner, std::wstring name, ControlDesc desc)
    : Control(owner, std::move(name), ComponentKind::Panel, std::move(desc)) {}

const wchar_t* Panel::WindowClassName() const {
    RegisterWindowClass(L"TarvelPanel", CS_HREDRAW | CS_VREDRAW);
    return L"TarvelPanel";
}

RECT Panel::AlignArea() const {
    int b = Bevel() ? 1 : 0;
    return RECT{b, b, Width() - b, Height() - b};
}

LRESULT Panel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(Handle(), &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, BrushFor(EffectiveColor()));
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(Handle(), &ps);
            RECT client;
            GetClientRect(Handle(), &client);
            if (Bevel()) DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
            std::wstring text = Caption();
            if (!text.empty()) {
                HGDIOBJ old = SelectObject(dc, FontHandle());
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, ResolveColor(EffectiveFont().color));
                DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client,
                          DT_CENTER | DT_VCENTER | DT_SINGLELINE);
                SelectObject(dc, old);
            }
            EndPaint(Handle(), &ps);
            return 0;
        }
        default: return Control::HandleMessage(message, wParam, lParam);
    }
}

// ---- Memo ------------------------------------------------------------------------------

namespace {
std::vector<std::wstring> SplitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::wstring line;
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            lines.push_back(line);
            line.clear();
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}
}  // namespace

Memo::Memo(Form* owner, std::wstring name, ControlDesc desc)
    : Control(owner, std::move(name), ComponentKind::Memo, desc),
      lines_(SplitLines(desc.text)),
      readOnly_((desc.flags & Flag::ReadOnly) != 0) {}

std::wstring Memo::Text() const {
    std::wstring text;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i) text += L"\r\n";
        text += lines_[i];
    }
    return text;
}

void Memo::SetText(const std::wstring& text) { SetLines(SplitLines(text)); }

void Memo::SetLines(std::vector<std::wstring> lines) {
    lines_ = std::move(lines);
    PushLines();
}

void Memo::AddLine(const std::wstring& line) {
    lines_.push_back(line);
    PushLines();
}

void Memo::PushLines() { PushText(Text()); }

void Memo::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    if (Handle()) SendMessageW(Handle(), EM_SETREADONLY, readOnly, 0);
}

DWORD Memo::WindowStyle() const {
    DWORD style = Control::WindowStyle() | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    if (!(Flags() & Flag::WordWrap)) style |= ES_AUTOHSCROLL;
    if (Flags() & Flag::VScroll) style |= WS_VSCROLL;
    if (readOnly_) style |= ES_READONLY;
    return style;
}

DWORD Memo::WindowExStyle() const { return (Flags() & Flag::NoBorder) ? 0 : WS_EX_CLIENTEDGE; }

void Memo::AfterCreate() { PushLines(); }

HBRUSH Memo::ControlColor(HDC dc) {
    COLORREF back = Color() != clr::Default ? Color() : clr::Window;
    SetTextColor(dc, ResolveColor(EffectiveFont().color));
    SetBkColor(dc, ResolveColor(back));
    return BrushFor(back);
}

bool Memo::ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
        if (!pushing_) {
            int length = GetWindowTextLengthW(Handle());
            std::wstring text(static_cast<size_t>(length) + 1, L'\0');
            text.resize(static_cast<size_t>(GetWindowTextW(Handle(), text.data(), length + 1)));
            lines_ = SplitLines(text);
            Fire(OnChange);
        }
        result = 0;
        return true;
    }
    return Control::ParentMessage(message, wParam, lParam, result);
}

LRESULT Memo::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETDLGCODE) {
        // Tab and Escape belong to the form, as on any dialog; Enter stays ours.
        LRESULT code = DefaultHandling(message, wParam, lParam);
        auto* msg = reinterpret_cast<MSG*>(lParam);
        if (msg && msg->message == WM_KEYDOWN && (wParam == VK_TAB || wParam == VK_ESCAPE))
            code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
        return code;
    }
    return Control::HandleMessage(message, wParam, lParam);
}

// ---- Button ----------------------------------------------------------------------------

Button::Button(Form* owner, std::wstring name, ControlDesc desc, Action* action)
    : Control(owner, std::move(name), ComponentKind::Button, std::move(desc)), action_(action) {}

Button::~Button() {
    if (subscription_ && !actionAlive_.expired()) action_->Unsubscribe(subscription_);
}

std::wstring Button::Caption() const {
    if (action_ && !ownCaption_) return action_->Caption();
    return Control::Caption();
}

void Button::SetCaption(const std::wstring& caption) {
    ownCaption_ = true;
    Control::SetCaption(caption);
}

bool Button::Enabled() const { return Control::Enabled() && (!action_ || action_->Enabled()); }

void Button::Click() {
    if (!Enabled()) return;
    if (action_)
        action_->Execute();
    else if (OnClick)
        OnClick();
    if (modalResult_ != 0) OwnerForm().SetModalResult(modalResult_);
}

DWORD Button::WindowStyle() const {
    return Control::WindowStyle() | (IsDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void Button::Link() {
    // The action may be declared after the button: link once both exist.
    if (!action_ || subscription_) return;
    actionAlive_ = action_->LifeToken();
    subscription_ = action_->Subscribe([this] { ActionChanged(); });
}

void Button::ActionChanged() {
    ownCaption_ = false;
    PushText(Caption());
    PushEnabled();
}

void Button::AfterCreate() {
    Link();
    PushText(Caption());
    PushEnabled();
}

bool Button::ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        Fire([this] { Click(); });
        result = 0;
        return true;
    }
    return Control::ParentMessage(message, wParam, lParam, result);
}

LRESULT Button::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The focused button shows the default frame; without one the default button has it.
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
        bool focused = message == WM_SETFOCUS;
        if (!IsDefault())
            SendMessageW(Handle(), BM_SETSTYLE, focused ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
        for (Control* c : OwnerForm().Controls()) {
            auto* b = dynamic_cast<Button*>(c);
            if (b && b != this && b->IsDefault() && b->Handle())
                SendMessageW(b->Handle(), BM_SETSTYLE, focused ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON,
                             TRUE);
        }
    }
    return Control::HandleMessage(message, wParam, lParam);
}

// ---- CheckBox --------------------------------------------------------------------------

CheckBox::CheckBox(Form* owner, std::wstring name, ControlDesc desc)
    : Control(owner, std::move(name), ComponentKind::CheckBox, desc),
      checked_((desc.flags & Flag::Checked) != 0) {}

void CheckBox::SetChecked(bool checked) {
    checked_ = checked;
    if (Handle()) SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckBox::Click() {
    if (!Enabled()) return;
    SetChecked(!checked_);
    if (OnClick) OnClick();
}

void CheckBox::AfterCreate() { SetChecked(checked_); }

bool CheckBox::ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        // The window has toggled itself already.
        checked_ = SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
        Fire(OnClick);
        result = 0;
        return true;
    }
    return Control::ParentMessage(message, wParam, lParam, result);
}

// ---- RadioButton -----------------------------------------------------------------------

RadioButton::RadioButton(Form* owner, std::wstring name, ControlDesc desc)
    : Control(owner, std::move(name), ComponentKind::RadioButton, desc),
      checked_((desc.flags & Flag::Checked) != 0) {
    if (checked_)
        for (RadioButton* other : Group())
            if (other != this) other->checked_ = false;
}

std::vector<RadioButton*> RadioButton::Group() const {
    std::vector<RadioButton*> group;
    for (Control* c : OwnerForm().Controls()) {
        auto* radio = dynamic_cast<RadioButton*>(c);
        if (radio && radio->Parent() == Parent()) group.push_back(radio);
    }
    return group;
}

DWORD RadioButton::WindowStyle() const {
    // Only the checked button of a group is a tab stop; arrows move within it.
    DWORD style = (Control::WindowStyle() & ~static_cast<DWORD>(WS_TABSTOP)) | BS_AUTORADIOBUTTON;
    return style;
}

void RadioButton::PushChecked() {
    if (Handle()) SendMessageW(Handle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void RadioButton::UpdateGroupTabStops() {
    std::vector<RadioButton*> group = Group();
    bool anyChecked = false;
    for (RadioButton* r : group) anyChecked = anyChecked || r->checked_;
    bool first = true;
    for (RadioButton* r : group) {
        if (!r->Handle()) continue;
        bool stop = !(r->Flags() & Flag::NoTabStop) && (r->checked_ || (!anyChecked && first));
        first = false;
        LONG_PTR style = GetWindowLongPtrW(r->Handle(), GWL_STYLE);
        style = stop ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
        SetWindowLongPtrW(r->Handle(), GWL_STYLE, style);
    }
}

void RadioButton::SetChecked(bool checked) {
    if (checked)
        for (RadioButton* other : Group())
            if (other != this && other->checked_) {
                other->checked_ = false;
                other->PushChecked();
            }
    checked_ = checked;
    PushChecked();
    UpdateGroupTabStops();
}

void RadioButton::Click() {
    if (!Enabled()) return;
    SetChecked(true);
    if (OnClick) OnClick();
}

void RadioButton::AfterCreate() {
    PushChecked();
    UpdateGroupTabStops();
}

bool RadioButton::ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED) {
            SetChecked(true);
            Fire(OnClick);
        }
        result = 0;
        return true;
    }
    return Control::ParentMessage(message, wParam, lParam, result);
}

// ---- RadioGroup ------------------------------------------------------------------------

RadioGroup::RadioGroup(Form* owner, std::wstring name, ControlDesc desc)
    : Control(owner, std::move(name), ComponentKind::RadioGroup, std::move(desc)) {}

DWORD RadioGroup::WindowStyle() const {
    return Control::WindowStyle() | BS_GROUPBOX | WS_CLIPSIBLINGS;
}

LRESULT RadioGroup::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The parent clips its children away, so nobody else paints the inside.
    if (message == WM_ERASEBKGND) return EraseBackground(reinterpret_cast<HDC>(wParam));
    return Control::HandleMessage(message, wParam, lParam);
}
