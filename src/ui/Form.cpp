#include "ui/Form.h"

#include <algorithm>

#include "base/Barrier.h"
#include "base/Errors.h"
#include "base/MessagePump.h"
#include "ui/Application.h"
#include "ui/CommonControls.h"
#include "ui/Control.h"
#include "ui/TextFit.h"

namespace {

constexpr int kFirstControlId = 1000;

// Per-monitor DPI functions exist from Windows 10 on; older systems use the screen's.
UINT WindowDpi(HWND hwnd) {
    using Fn = UINT(WINAPI*)(HWND);
    static Fn getDpiForWindow =
        reinterpret_cast<Fn>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow"));
    UINT dpi = getDpiForWindow && hwnd ? getDpiForWindow(hwnd) : 0;
    if (dpi == 0) {
        HDC screen = GetDC(nullptr);
        dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
        ReleaseDC(nullptr, screen);
    }
    return dpi ? dpi : 96;
}

void AdjustForDpi(RECT& r, DWORD style, DWORD exStyle, UINT dpi) {
    using Fn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static Fn adjust = reinterpret_cast<Fn>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi"));
    if (!adjust || !adjust(&r, style, FALSE, exStyle, dpi))
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
}

struct DisabledWindows {
    HWND except;
    std::vector<HWND> windows;
};

BOOL CALLBACK DisableWindow(HWND hwnd, LPARAM lp) {
    auto* state = reinterpret_cast<DisabledWindows*>(lp);
    if (hwnd != state->except && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
        return Barrier(FALSE, [&] {
            state->windows.push_back(hwnd);  // first, so a window is never left disabled
            EnableWindow(hwnd, FALSE);
            return TRUE;
        });
    }
    return TRUE;
}

std::vector<HWND> DisableThreadWindows(HWND except) {
    DisabledWindows state{except, {}};
    EnumThreadWindows(GetCurrentThreadId(), DisableWindow, reinterpret_cast<LPARAM>(&state));
    return state.windows;
}

}  // namespace

// The form's hint window. It is owned by the form's window, which takes it along
// when destroyed; being a Window, it notices that and is not destroyed again.
class Form::HintTooltip : public Window {
public:
    explicit HintTooltip(Form& form) {
        ThrowLastErrorIf(
            !CreateSubclassedHandle(
                TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, WS_EX_TOPMOST,
                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form.Handle(), nullptr),
            L"Cannot create the hint window of " + form.Name());
        // A maximum width makes the tooltip break long hints and honour line breaks.
        SendMessageW(Handle(), TTM_SETMAXTIPWIDTH, 0, form.Scale(400));
    }
};

Form::Form(std::wstring name, std::wstring caption)
    : Form(std::move(name),
           FormDesc{.caption = std::move(caption), .border = FormBorder::None, .borderIcons = 0}) {}

Form::Form(std::wstring name, FormDesc desc)
    : Component(nullptr, std::move(name), ComponentKind::Form),
      desc_(desc),
      caption_(desc.caption),
      font_(desc.font),
      clientWidth_(desc.clientWidth),
      clientHeight_(desc.clientHeight) {}

Form::~Form() {
    // While this is still a Form: the last messages of the window reach our handling.
    DestroyHandle();
}

HWND Form::HintWindow() const { return tooltip_ ? tooltip_->Handle() : nullptr; }

HWND Form::EnsureHintWindow() {
    if (!HintWindow() && Handle()) {
        CommonControls::Initialize();
        tooltip_ = std::make_unique<HintTooltip>(*this);
    }
    return HintWindow();
}

void Form::SetCaption(const std::wstring& caption) {
    caption_ = caption;
    if (Handle()) SetWindowTextW(Handle(), caption_.c_str());
}

// ---- Font ------------------------------------------------------------------------------

void Form::SetFont(const Font& font) {
    if (font == font_) return;
    font_ = font;
    FontChanged();
}

void Form::SetFontName(const std::wstring& name) {
    Font f = font_;
    f.name = name;
    SetFont(f);
}

void Form::SetFontSize(int points) {
    // Sizes are whole points; a height between two of them stays as it is.
    if (points == FontSize()) return;
    Font f = font_;
    f.height = Font::HeightForSize(std::clamp(points, -1638, 1638));
    SetFont(f);
}

void Form::FontChanged() {
    for (Control* c : controls_)
        if (c) c->ParentFontChanged();
}

HFONT Form::FontHandle(const Font& font) {
    std::wstring key = font.name + L"|" + std::to_wstring(font.height) + L"|" +
                       std::to_wstring(font.bold) + std::to_wstring(font.italic) +
                       std::to_wstring(font.underline) + L"|" + std::to_wstring(dpi_);
    auto& handle = fonts_[key];
    if (!handle) {
        LOGFONTW lf{};
        lf.lfHeight = std::clamp(MulDiv(font.height, dpi_, 96), -2000, 2000);
        lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = font.italic;
        lf.lfUnderline = font.underline;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = DEFAULT_QUALITY;
        // A face the system does not know is mapped to the nearest one it has.
        font.name.copy(lf.lfFaceName, LF_FACESIZE - 1);
        handle.reset(CreateFontIndirectW(&lf));
        if (!handle) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    return handle.get();
}

// ---- Controls --------------------------------------------------------------------------

int Form::RegisterControl(Control* control) {
    controls_.push_back(control);
    // Two ids per control: some kinds have a second window (the spin edit's arrows).
    return kFirstControlId + 2 * static_cast<int>(controls_.size() - 1);
}

void Form::UnregisterControl(Control* control) {
    for (auto& c : controls_)
        if (c == control) c = nullptr;
}

Control* Form::ControlById(int id) const {
    if (id < kFirstControlId) return nullptr;
    size_t index = static_cast<size_t>(id - kFirstControlId) / 2;
    return index < controls_.size() ? controls_[index] : nullptr;
}

Control* Form::FocusedControl() const {
    HWND focus = GetFocus();
    for (Control* c : controls_)
        if (c && c->OwnsWindow(focus)) return c;
    return nullptr;
}

void Form::FocusControl(Control& control) {
    if (!control.Handle()) return;
    // Restored by the activation (WM_ACTIVATE below).
    lastFocus_ = control.Handle();
    if (Handle() && GetForegroundWindow() == Handle()) ::SetFocus(control.Handle());
}

bool Form::RouteChildMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    HWND from = nullptr;
    int id = 0;
    switch (message) {
        case WM_COMMAND:
            if (!lParam) return false;
            from = reinterpret_cast<HWND>(lParam);
            id = LOWORD(wParam);
            break;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            from = header->hwndFrom;
            id = static_cast<int>(header->idFrom);
            break;
        }
        case WM_DRAWITEM:
            from = reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem;
            id = static_cast<int>(wParam);
            break;
        case WM_MEASUREITEM:  // sent while the list is being created: no window yet
        case WM_COMPAREITEM:
        case WM_DELETEITEM: id = static_cast<int>(wParam); break;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_VSCROLL:
        case WM_HSCROLL:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
            if (!lParam) return false;
            from = reinterpret_cast<HWND>(lParam);
            id = GetDlgCtrlID(from);
            break;
        default: return false;
    }
    Control* control = ControlById(id);
    if (!control || (from && !control->OwnsWindow(from))) return false;
    return control->ParentMessage(message, wParam, lParam, result);
}

// ---- Layout ----------------------------------------------------------------------------

void Form::Realign() {
    // Placing a control can resize a container, which asks for this again.
    if (realigning_) return;
    realigning_ = true;
    RealignChildrenOf(nullptr, RECT{0, 0, clientWidth_, clientHeight_});
    realigning_ = false;
}

void Form::RealignChildrenOf(Control* parent, RECT area) {
    for (Align a : {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client}) {
        for (Control* c : controls_) {
            if (!c || c->Parent() != parent || c->GetAlign() != a || !c->Visible()) continue;
            int w = std::max(0, static_cast<int>(area.right - area.left));
            int h = std::max(0, static_cast<int>(area.bottom - area.top));
            switch (a) {
                case Align::Top:
                    c->SetBounds(area.left, area.top, w, c->Height());
                    area.top += c->Height();
                    break;
                case Align::Bottom:
                    c->SetBounds(area.left, area.bottom - c->Height(), w, c->Height());
                    area.bottom -= c->Height();
                    break;
                case Align::Left:
                    c->SetBounds(area.left, area.top, c->Width(), h);
                    area.left += c->Width();
                    break;
                case Align::Right:
                    c->SetBounds(area.right - c->Width(), area.top, c->Width(), h);
                    area.right -= c->Width();
                    break;
                default: c->SetBounds(area.left, area.top, w, h); break;
            }
        }
    }
    for (Control* c : controls_)
        if (c && c->Parent() == parent) RealignChildrenOf(c, c->AlignArea());
}

void Form::SetClientSize(int width, int height) {
    clientWidth_ = width;
    clientHeight_ = height;
    if (Handle()) PlaceWindow();
    Realign();
}

DWORD Form::Style() const {
    if (desc_.border == FormBorder::None) return WS_POPUP | WS_CLIPCHILDREN;
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
    if (desc_.borderIcons & BorderIcon::SystemMenu) style |= WS_SYSMENU;
    if (desc_.borderIcons & BorderIcon::Minimize) style |= WS_MINIMIZEBOX;
    if (desc_.borderIcons & BorderIcon::Maximize) style |= WS_MAXIMIZEBOX;
    if (desc_.border == FormBorder::Sizeable) style |= WS_THICKFRAME;
    return style;
}

DWORD Form::ExStyle() const {
    DWORD ex = WS_EX_CONTROLPARENT;
    if (desc_.taskbarButton) ex |= WS_EX_APPWINDOW;
    return ex;
}

void Form::PlaceWindow() {
    RECT r{0, 0, Scale(clientWidth_), Scale(clientHeight_)};
    AdjustForDpi(r, Style(), ExStyle(), static_cast<UINT>(dpi_));
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = Scale(desc_.left), y = Scale(desc_.top);
    if (desc_.position == FormPosition::ScreenCenter) {
        MONITORINFO mi{sizeof mi};
        GetMonitorInfoW(MonitorFromWindow(Handle(), MONITOR_DEFAULTTOPRIMARY), &mi);
        x = mi.rcWork.left + (mi.rcWork.right - mi.rcWork.left - w) / 2;
        y = mi.rcWork.top + (mi.rcWork.bottom - mi.rcWork.top - h) / 2;
    }
    SetWindowPos(Handle(), nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::ApplyTabOrder() {
    std::vector<Control*> parents{nullptr};
    for (Control* c : controls_)
        if (c) parents.push_back(c);
    for (Control* parent : parents) {
        std::vector<Control*> siblings;
        for (Control* c : controls_)
            if (c && c->Parent() == parent && c->Handle()) siblings.push_back(c);
        if (siblings.empty()) continue;
        // A control without a tab order (a label, a frame) stays just before the next
        // control that has one, so a label's access key still leads to its field.
        std::vector<std::vector<Control*>> runs;
        std::vector<Control*> run;
        for (Control* c : siblings) {
            run.push_back(c);
            if (c->TabOrder() >= 0) {
                runs.push_back(std::move(run));
                run.clear();
            }
        }
        std::stable_sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) {
            return a.back()->TabOrder() < b.back()->TabOrder();
        });
        if (!run.empty()) runs.push_back(std::move(run));
        siblings.clear();
        for (const auto& r : runs) siblings.insert(siblings.end(), r.begin(), r.end());
        // Frames go to the bottom: they take no focus, and the controls they frame
        // must be painted over them.
        std::stable_partition(siblings.begin(), siblings.end(),
                              [](Control* c) { return !c->IsKindOf(ComponentKind::RadioGroup); });

        HWND after = HWND_TOP;
        bool previousWasRadio = false;
        for (Control* c : siblings) {
            SetWindowPos(c->Handle(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            after = c->Handle();
            // Extra windows of a control (the spin edit's arrows) follow it.
            if (HWND extra = c->ExtraWindow()) {
                SetWindowPos(extra, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                after = extra;
            }
            // Arrow keys move within a run of radio buttons; every other control starts
            // a group of its own.
            bool radio = c->IsKindOf(ComponentKind::RadioButton);
            LONG_PTR style = GetWindowLongPtrW(c->Handle(), GWL_STYLE);
            bool group = !(radio && previousWasRadio);
            style = group ? (style | WS_GROUP) : (style & ~static_cast<LONG_PTR>(WS_GROUP));
            SetWindowLongPtrW(c->Handle(), GWL_STYLE, style);
            previousWasRadio = radio;
        }
    }
}

// ---- Life cycle ------------------------------------------------------------------------

void Form::Create() {
    if (Handle()) return;
    // A form without controls (the hidden main form) needs nothing of comctl32.
    if (!controls_.empty()) CommonControls::Initialize();
    // Tab, arrows, Enter, Escape and access keys on shown forms, in every loop.
    SetMessageFilter(&Form::IsDialogKeyMessage);
    const std::wstring& windowClass = Application::Instance().FormClass();
    RegisterWindowClass(windowClass.c_str(), CS_DBLCLKS,
                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    ThrowLastErrorIf(!CreateHandle(windowClass.c_str(), caption_.c_str(), Style(), ExStyle(), 0, 0,
                                   0, 0, Application::Instance().Handle()),
                     L"Cannot create the window of " + Name());
    dpi_ = static_cast<int>(WindowDpi(Handle()));
    PlaceWindow();

    Realign();
    try {
        for (Control* c : std::vector<Control*>(controls_))
            if (c) c->CreateWindowTree();
    } catch (...) {
        // No half-made form: the next Create or Show tries again from the start.
        DestroyHandle();
        throw;
    }
    // Pages know their size only now; their aligned children follow.
    Realign();
    ApplyTabOrder();
    created_ = true;
    // A close request that comes while the creation event waits in a nested loop
    // (a box) is carried out once the event has finished.
    creating_ = true;
    try {
        FormCreate();
    } catch (...) {
        creating_ = false;
        closePending_ = false;
        throw;
    }
    creating_ = false;
    // The creation event puts the texts in (the language); the controls now fit them.
    FitToTexts(*this);
    if (closePending_) {
        closePending_ = false;
        Close();
    }
}

void Form::Show() {
    if (ShowWindowAs(SW_SHOWNORMAL)) SetForegroundWindow(Handle());
}

void Form::ShowInactive() {
    // On top where the user looks, but not active: the focus stays where it is.
    if (ShowWindowAs(SW_SHOWNOACTIVATE))
        SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool Form::ShowWindowAs(int command) {
    if (!Handle()) Create();
    if (!Handle()) return false;
    closed_ = false;
    // The show event belongs to becoming visible: showing a shown form again must
    // not run it a second time.
    if (!Visible()) FormShow();
    ShowWindow(Handle(), command);
    return true;
}

void Form::Hide() {
    if (Handle()) ShowWindow(Handle(), SW_HIDE);
}

bool Form::Visible() const { return Handle() && IsWindowVisible(Handle()); }

int Form::ShowModal() {
    if (modal_) return ModalResult::None;
    if (!Handle()) Create();
    if (!Handle()) return ModalResult::Cancel;
    modal_ = true;
    modalResult_ = ModalResult::None;
    HWND previous = GetActiveWindow();
    std::vector<HWND> disabled = DisableThreadWindows(Handle());
    bool quit = false;
    WPARAM quitCode = 0;
    try {
        Show();
        while (modalResult_ == ModalResult::None && Handle()) {
            MSG msg;
            BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            if (got <= 0) {
                // The program is ending: leave the loop and pass the request outwards.
                quit = true;
                quitCode = msg.wParam;
                break;
            }
            DispatchOneMessage(msg);
        }
        if (modalResult_ == ModalResult::None) modalResult_ = ModalResult::Cancel;
        // Ending through ModalResult closes the form the same way the close box does.
        if (!closed_) Close();
    } catch (...) {
        for (HWND w : disabled)
            if (IsWindow(w)) EnableWindow(w, TRUE);
        Hide();
        modal_ = false;
        throw;
    }
    // Enable the others before hiding, so the activation goes back to them.
    for (HWND w : disabled)
        if (IsWindow(w)) EnableWindow(w, TRUE);
    Hide();
    if (previous && previous != Handle() && IsWindow(previous)) SetActiveWindow(previous);
    modal_ = false;
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    return modalResult_;
}

void Form::Close() {
    if (creating_) {
        closePending_ = true;
        return;
    }
    // Modal loops re-enter handlers: a second close request must not run twice.
    if (closed_ || closing_) return;
    closing_ = true;
    try {
        FormClose();
    } catch (...) {
        closing_ = false;
        throw;
    }
    closed_ = true;
    closing_ = false;
    if (modal_) {
        if (modalResult_ == ModalResult::None) modalResult_ = ModalResult::Cancel;
    } else if (isMainForm_) {
        Application::Instance().Terminate();
    } else {
        Hide();
    }
}

// ---- Keyboard --------------------------------------------------------------------------

bool Form::IsDialogKeyMessage(MSG& msg) {
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST || !msg.hwnd) return false;
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    auto* form = dynamic_cast<Form*>(Window::FromHandle(root));
    if (!form || !IsWindowVisible(root) || !IsWindowEnabled(root)) return false;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
        const bool forward = GetKeyState(VK_SHIFT) >= 0;
        for (Control* c : form->controls_)
            if (c && c->CtrlTab(forward)) return true;
    }
    return IsDialogMessageW(root, &msg) != FALSE;
}

Control* Form::DefaultButton(bool cancel) const {
    unsigned flag = cancel ? Flag::Cancel : Flag::Default;
    for (Control* c : controls_)
        if (c && c->IsKindOf(ComponentKind::Button) && (c->Flags() & flag) && c->Enabled() &&
            c->Showing())
            return c;
    return nullptr;
}

void Form::DpiChanged(int dpi, const RECT* suggested) {
    dpi_ = dpi;
    if (suggested)
        SetWindowPos(Handle(), nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    for (Control* c : controls_)
        if (c) c->Refresh();
    Realign();
    FitToTexts(*this);
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE: Control::Fire([this] { Close(); }); return 0;
        case WM_NEXTDLGCTL: {
            HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                         : GetNextDlgTabItem(Handle(), GetFocus(), wParam != 0);
            if (target) {
                ::SetFocus(target);
                if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
                    SendMessageW(target, EM_SETSEL, 0, -1);
            }
            return 0;
        }
        case DM_GETDEFID: {
            // Enter clicks the focused button, else the default one.
            Control* focused = FocusedControl();
            Control* target = focused && focused->IsKindOf(ComponentKind::Button)
                                  ? focused
                                  : DefaultButton(false);
            return target ? MAKELRESULT(target->Id(), DC_HASDEFID) : 0;
        }
        case WM_COMMAND:
            if (!lParam && LOWORD(wParam) == IDCANCEL) {
                // Escape, from the dialog keys.
                if (Control* cancel = DefaultButton(true))
                    Control::Fire([cancel] { cancel->Click(); });
                return 0;
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(Handle(), focus)) lastFocus_ = focus;
            } else if (!HIWORD(wParam)) {
                HWND target = lastFocus_;
                if (!target || !IsWindow(target) || !IsChild(Handle(), target) ||
                    !IsWindowVisible(target) || !IsWindowEnabled(target))
                    target = GetNextDlgTabItem(Handle(), nullptr, FALSE);
                ::SetFocus(target ? target : Handle());
            }
            return 0;
        case WM_SIZE:
            if (created_ && wParam != SIZE_MINIMIZED && desc_.border == FormBorder::Sizeable) {
                clientWidth_ = Unscale(LOWORD(lParam));
                clientHeight_ = Unscale(HIWORD(lParam));
                Realign();
            }
            break;
        case WM_DPICHANGED: DpiChanged(HIWORD(wParam), reinterpret_cast<RECT*>(lParam)); return 0;
        default: break;
    }
    LRESULT result = 0;
    if (RouteChildMessage(message, wParam, lParam, result)) return result;
    return DefaultHandling(message, wParam, lParam);
}
