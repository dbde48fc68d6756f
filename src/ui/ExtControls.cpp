#include "ui/ExtControls.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>

#include "base/Errors.h"
#include "base/Numbers.h"
#include "ui/Form.h"

// ---- Image -----------------------------------------------------------------------------

namespace {
void DeleteMemoryDC(HDC dc) { DeleteDC(dc); }
using MemoryDC = UniqueResource<HDC, DeleteMemoryDC>;
}  // namespace

Image::Image(Form* owner, std::wstring name, ControlDesc desc, Picture picture)
    : GraphicControl(owner, std::move(name), ComponentKind::Image, std::move(desc)) {
    if (picture.type != Picture::Type::None) SetPicture(picture);
}

const wchar_t* Image::WindowClassName() const {
    RegisterWindowClass(L"TarvelImage", CS_HREDRAW | CS_VREDRAW);
    return L"TarvelImage";
}

bool Image::SetPicture(const Picture& picture) {
    picture_ = picture;
    bitmap_.reset();
    icon_.reset();
    pictureSize_ = SIZE{0, 0};
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (picture.type == Picture::Type::Bitmap) {
        bitmap_.reset(static_cast<HBITMAP>(LoadImageW(instance, MAKEINTRESOURCEW(picture.id),
                                                      IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
        BITMAP info{};
        if (bitmap_ && GetObjectW(bitmap_.get(), sizeof info, &info))
            pictureSize_ = SIZE{info.bmWidth, std::abs(info.bmHeight)};
    } else if (picture.type == Picture::Type::Icon) {
        iconPixels_ = Scale(picture.size);
        icon_.reset(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(picture.id),
                                                  IMAGE_ICON, iconPixels_, iconPixels_, 0)));
        if (icon_) pictureSize_ = SIZE{picture.size, picture.size};
    }
    if (AutoSize() && HasPicture()) {
        StoreBounds(Left(), Top(), pictureSize_.cx, pictureSize_.cy);
        if (Handle()) PushBounds();
    }
    Invalidate();
    return HasPicture();
}

void Image::Paint(HDC dc, const RECT&) {
    if (bitmap_) {
        MemoryDC memory(CreateCompatibleDC(dc));
        HGDIOBJ old = SelectObject(memory.get(), bitmap_.get());
        int w = Scale(pictureSize_.cx), h = Scale(pictureSize_.cy);
        if (Transparent()) {
            COLORREF key = GetPixel(memory.get(), 0, pictureSize_.cy - 1);
            // gdi32's own entry: msimg32's TransparentBlt only forwards to it.
            GdiTransparentBlt(dc, 0, 0, w, h, memory.get(), 0, 0, pictureSize_.cx, pictureSize_.cy,
                              key);
        } else {
            SetStretchBltMode(dc, HALFTONE);
            StretchBlt(dc, 0, 0, w, h, memory.get(), 0, 0, pictureSize_.cx, pictureSize_.cy,
                       SRCCOPY);
        }
        SelectObject(memory.get(), old);
    } else if (icon_) {
        // Icons come in several sizes: load the one that fits the current DPI.
        if (iconPixels_ != Scale(picture_.size)) SetPicture(picture_);
        if (icon_)
            DrawIconEx(dc, 0, 0, icon_.get(), iconPixels_, iconPixels_, 0, nullptr, DI_NORMAL);
    }
}

// ---- PageControl -----------------------------------------------------------------------

PageControl::PageControl(Form* owner, std::wstring name, ControlDesc desc)
    : Control(owner, std::move(name), ComponentKind::PageControl, std::move(desc)) {}

const wchar_t* PageControl::WindowClassName() const { return WC_TABCONTROLW; }

DWORD PageControl::WindowStyle() const {
    // More pages than one row holds wrap to a second row, never scroll out of sight.
    return Control::WindowStyle() | WS_CLIPCHILDREN | TCS_TABS | TCS_MULTILINE;
}

TabSheet* PageControl::ActivePage() const {
    return activeIndex_ >= 0 && activeIndex_ < PageCount() ? pages_[activeIndex_] : nullptr;
}

void PageControl::AddPage(TabSheet* page) {
    pages_.push_back(page);
    if (activeIndex_ < 0) activeIndex_ = 0;
}

void PageControl::RemovePage(TabSheet* page) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    int index = static_cast<int>(it - pages_.begin());
    if (Handle() && page->Handle()) SendMessageW(Handle(), TCM_DELETEITEM, TabPosition(page), 0);
    pages_.erase(it);
    if (activeIndex_ >= PageCount())
        activeIndex_ = PageCount() - 1;
    else if (activeIndex_ > index)
        --activeIndex_;
}

int PageControl::TabPosition(const TabSheet* page) const {
    int position = 0;
    for (TabSheet* p : pages_) {
        if (p == page) return position;
        if (p->Handle()) ++position;
    }
    return -1;
}

void PageControl::PageCreated(TabSheet* page) {
    if (!Handle()) return;
    std::wstring caption = page->Caption();
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    SendMessageW(Handle(), TCM_INSERTITEMW, TabPosition(page), reinterpret_cast<LPARAM>(&item));
    LayoutPages();
    ShowActivePage();
}

void PageControl::PageCaptionChanged(TabSheet* page) {
    if (!Handle() || !page->Handle()) return;
    std::wstring caption = page->Caption();
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    SendMessageW(Handle(), TCM_SETITEMW, TabPosition(page), reinterpret_cast<LPARAM>(&item));
    // Wider tabs may take another row.
    LayoutPages();
}

void PageControl::SetActivePageIndex(int index) {
    if (index < 0 || index >= PageCount()) return;
    activeIndex_ = index;
    ShowActivePage();
}

void PageControl::SetActivePage(TabSheet* page) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it != pages_.end()) SetActivePageIndex(static_cast<int>(it - pages_.begin()));
}

void PageControl::SelectNextPage(bool forward) {
    if (PageCount() < 2) return;
    const HWND focus = GetFocus();
    const int count = PageCount();
    SetActivePageIndex(((activeIndex_ < 0 ? 0 : activeIndex_) + (forward ? 1 : count - 1)) % count);
    // The focus was on the page just hidden: the tabs take it, as in any property sheet.
    if (Handle() && focus && !IsWindowVisible(focus)) ::SetFocus(Handle());
    Fire(OnChange);
}

bool PageControl::CtrlTab(bool forward) {
    if (!Showing()) return false;
    SelectNextPage(forward);
    return true;
}

int PageControl::ExtraRowsHeight() const {
    if (!Handle()) return 0;
    const int rows = static_cast<int>(SendMessageW(Handle(), TCM_GETROWCOUNT, 0, 0));
    RECT item{};
    if (rows < 2 || !SendMessageW(Handle(), TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item)))
        return 0;
    return UnscaleUp((rows - 1) * (item.bottom - item.top));
}

void PageControl::ShowActivePage() {
    TabSheet* active = ActivePage();
    if (Handle() && active && active->Handle())
        SendMessageW(Handle(), TCM_SETCURSEL, TabPosition(active), 0);
    // Show the new page before hiding the old, so the focus has somewhere to go.
    if (active) active->SetVisible(true);
    for (TabSheet* page : pages_)
        if (page != active) page->SetVisible(false);
}

void PageControl::LayoutPages() {
    if (!Handle()) return;
    RECT rc;
    GetClientRect(Handle(), &rc);
    SendMessageW(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rc));
    for (TabSheet* page : pages_) {
        page->StoreBounds(Unscale(rc.left), Unscale(rc.top), Unscale(rc.right - rc.left),
                          Unscale(rc.bottom - rc.top));
        if (page->Handle())
            SetWindowPos(page->Handle(), nullptr, rc.left, rc.top, rc.right - rc.left,
                         rc.bottom - rc.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    OwnerForm().Realign();
}

void PageControl::AfterCreate() {
    for (TabSheet* page : pages_)
        if (page->Handle()) PageCreated(page);
}

void PageControl::PushBounds() {
    Control::PushBounds();
    LayoutPages();
}

bool PageControl::ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        result = 0;
        if (header->code == TCN_SELCHANGE) {
            int position = static_cast<int>(SendMessageW(Handle(), TCM_GETCURSEL, 0, 0));
            for (int i = 0; i < PageCount(); ++i)
                if (TabPosition(pages_[i]) == position && pages_[i]->Handle()) activeIndex_ = i;
            ShowActivePage();
            Fire(OnChange);
        }
        return true;
    }
    return Control::ParentMessage(message, wParam, lParam, result);
}

// ---- TabSheet --------------------------------------------------------------------------

TabSheet::TabSheet(Form* owner, std::wstring name, ControlDesc desc)
    : Control(owner, std::move(name), ComponentKind::TabSheet, std::move(desc)),
      pageControl_(dynamic_cast<PageControl*>(Parent())) {
    if (!pageControl_) return;
    pageControlAlive_ = pageControl_->LifeToken();
    pageControl_->AddPage(this);
    if (pageControl_->ActivePage() != this) SetVisible(false);
}

TabSheet::~TabSheet() {
    if (pageControl_ && !pageControlAlive_.expired()) pageControl_->RemovePage(this);
}

int TabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    const auto& pages = pageControl_->Pages();
    auto it = std::find(pages.begin(), pages.end(), this);
    return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

const wchar_t* TabSheet::WindowClassName() const {
    RegisterWindowClass(L"TarvelTabSheet");
    return L"TarvelTabSheet";
}

void TabSheet::AfterCreate() {
    if (pageControl_) pageControl_->PageCreated(this);
}

void TabSheet::PushBounds() {
    // The page control decides where its pages go.
    if (pageControl_) pageControl_->LayoutPages();
}

void TabSheet::CaptionChanged() {
    if (pageControl_) pageControl_->PageCaptionChanged(this);
}

LRESULT TabSheet::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) return EraseBackground(reinterpret_cast<HDC>(wParam));
    return Control::HandleMessage(message, wParam, lParam);
}

// ---- SpinEdit --------------------------------------------------------------------------

namespace {
ControlDesc WithHeight(ControlDesc desc, int height) {
    if (desc.height == 0) desc.height = height;
    return desc;
}
}  // namespace

SpinEdit::SpinEdit(Form* owner, std::wstring name, ControlDesc desc, int minValue, int maxValue,
                   int value)
    : Control(owner, std::move(name), ComponentKind::SpinEdit, WithHeight(std::move(desc), 21)),
      min_(minValue),
      max_(maxValue) {
    text_ = std::to_wstring(Clamp(value));
}

int SpinEdit::Clamp(long long value) const {
    if (max_ != min_) value = std::clamp<long long>(value, min_, max_);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int SpinEdit::Value() const {
    size_t start = text_.find_first_not_of(L" \t");
    int value;
    if (start == std::wstring::npos || !ParseInteger(text_.substr(start), value)) return min_;
    return value;
}

void SpinEdit::SetValue(int value) {
    text_ = std::to_wstring(Clamp(value));
    PushText(text_);
}

void SpinEdit::SetText(const std::wstring& text) {
    text_ = text;
    PushText(text_);
}

void SpinEdit::SetRange(int minValue, int maxValue) {
    min_ = minValue;
    max_ = maxValue;
    if (arrows_) SendMessageW(arrows_.get(), UDM_SETRANGE32, min_, max_);
}

bool SpinEdit::OwnsWindow(HWND hwnd) const {
    return hwnd && (hwnd == Handle() || hwnd == arrows_.get());
}

void SpinEdit::AfterCreate() {
    DWORD style = WS_CHILD | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | UDS_HOTTRACK;
    if (Visible()) style |= WS_VISIBLE;
    if (!Enabled()) style |= WS_DISABLED;
    arrows_.reset(CreateWindowExW(0, UPDOWN_CLASSW, nullptr, style, 0, 0, 0, 0, ParentHandle(),
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id() + 1)),
                                  GetModuleHandleW(nullptr), nullptr));
    ThrowLastErrorIf(!arrows_, L"Cannot create the arrows of " + Name());
    SendMessageW(arrows_.get(), UDM_SETBUDDY, reinterpret_cast<WPARAM>(Handle()), 0);
    SendMessageW(arrows_.get(), UDM_SETRANGE32, min_, max_);
    PushText(text_);
}

void SpinEdit::PushBounds() {
    Control::PushBounds();
    // The arrows take their place inside the described width again.
    if (arrows_) SendMessageW(arrows_.get(), UDM_SETBUDDY, reinterpret_cast<WPARAM>(Handle()), 0);
}

void SpinEdit::PushEnabled() {
    Control::PushEnabled();
    if (arrows_) EnableWindow(arrows_.get(), Enabled());
}

void SpinEdit::PushVisible() {
    Control::PushVisible();
    if (arrows_) ShowWindow(arrows_.get(), Visible() ? SW_SHOWNA : SW_HIDE);
}

HBRUSH SpinEdit::ControlColor(HDC dc) {
    COLORREF back = Color() != clr::Default ? Color() : clr::Window;
    SetTextColor(dc, ResolveColor(EffectiveFont().color));
    SetBkColor(dc, ResolveColor(back));
    return BrushFor(back);
}

bool SpinEdit::ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == EN_CHANGE && !pushing_) {
                int length = GetWindowTextLengthW(Handle());
                std::wstring text(static_cast<size_t>(length) + 1, L'\0');
                text.resize(static_cast<size_t>(GetWindowTextW(Handle(), text.data(), length + 1)));
                text_ = text;
                Fire(OnChange);
            }
            return true;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header->code == UDN_DELTAPOS) {
                auto* change = reinterpret_cast<NMUPDOWN*>(lParam);
                SetValue(Clamp(static_cast<long long>(Value()) + change->iDelta));
                Fire(OnChange);
                result = 1;  // we moved the value; the arrows keep no position of their own
            }
            return true;
        }
        case WM_VSCROLL:
        case WM_HSCROLL: return true;
        default: return Control::ParentMessage(message, wParam, lParam, result);
    }
}

void SpinEdit::Exiting() {
    int value = Value();
    if (Clamp(value) != value) SetValue(value);
}

// ---- StatusBar -------------------------------------------------------------------------

namespace {
ControlDesc StatusBarDefaults(ControlDesc desc) {
    if (desc.align == Align::None) desc.align = Align::Bottom;
    if (desc.height == 0) desc.height = 19;
    return desc;
}
}  // namespace

StatusBar::StatusBar(Form* owner, std::wstring name, ControlDesc desc, std::vector<int> panelWidths)
    : Control(owner, std::move(name), ComponentKind::StatusBar, StatusBarDefaults(std::move(desc))),
      widths_(std::move(panelWidths)) {
    if (widths_.empty()) widths_.push_back(0);
    texts_.resize(widths_.size());
}

const wchar_t* StatusBar::WindowClassName() const { return STATUSCLASSNAMEW; }

DWORD StatusBar::WindowStyle() const {
    // We place the bar ourselves, like any aligned control.
    return Control::WindowStyle() | CCS_NOPARENTALIGN | CCS_NORESIZE | WS_CLIPCHILDREN;
}

void StatusBar::PushParts() {
    if (!Handle()) return;
    std::vector<int> edges;
    int x = 0;
    for (size_t i = 0; i < widths_.size(); ++i) {
        x += Scale(widths_[i]);
        edges.push_back(i + 1 == widths_.size() ? -1 : x);
    }
    SendMessageW(Handle(), SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    for (size_t i = 0; i < texts_.size(); ++i)
        SendMessageW(Handle(), SB_SETTEXTW, i, reinterpret_cast<LPARAM>(texts_[i].c_str()));
}

void StatusBar::SetPanelText(int index, const std::wstring& text) {
    texts_.at(index) = text;
    if (Handle())
        SendMessageW(Handle(), SB_SETTEXTW, index, reinterpret_cast<LPARAM>(texts_[index].c_str()));
}

RECT StatusBar::PanelRect(int index) const {
    if (Handle()) {
        RECT r{};
        if (SendMessageW(Handle(), SB_GETRECT, index, reinterpret_cast<LPARAM>(&r))) {
            // Rounded inwards: a control placed in the panel stays inside it at any DPI.
            const auto down = [this](int pixels) {
                return static_cast<int>(static_cast<long long>(pixels) * 96 / OwnerForm().Dpi());
            };
            return RECT{UnscaleUp(r.left), UnscaleUp(r.top), down(r.right), down(r.bottom)};
        }
    }
    int left = 0;
    for (int i = 0; i < index && i < static_cast<int>(widths_.size()); ++i) left += widths_[i];
    bool last = index + 1 >= static_cast<int>(widths_.size());
    int right = last ? Width() : left + widths_.at(index);
    return RECT{left, 2, right, Height()};
}

void StatusBar::AfterCreate() { PushParts(); }

void StatusBar::PushBounds() {
    Control::PushBounds();
    PushParts();
}

// ---- ProgressBar -----------------------------------------------------------------------

ProgressBar::ProgressBar(Form* owner, std::wstring name, ControlDesc desc, int minValue,
                         int maxValue)
    : Control(owner, std::move(name), ComponentKind::ProgressBar, std::move(desc)),
      min_(minValue),
      max_(maxValue),
      position_(minValue) {}

const wchar_t* ProgressBar::WindowClassName() const { return PROGRESS_CLASSW; }

void ProgressBar::SetRange(int minValue, int maxValue) {
    min_ = minValue;
    max_ = std::max(minValue, maxValue);
    if (Handle()) SendMessageW(Handle(), PBM_SETRANGE32, min_, max_);
    SetPosition(position_);
}

void ProgressBar::SetPosition(int position) {
    position_ = std::clamp(position, min_, max_);
    if (Handle()) SendMessageW(Handle(), PBM_SETPOS, position_, 0);
}

void ProgressBar::AfterCreate() {
    SendMessageW(Handle(), PBM_SETRANGE32, min_, max_);
    SendMessageW(Handle(), PBM_SETPOS, position_, 0);
}
