#include "ui/ListControls.h"

#include <windowsx.h>

#include <algorithm>

#include "ui/Form.h"

namespace {
bool SortsBefore(const std::wstring& a, const std::wstring& b) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(),
                          static_cast<int>(a.size()), b.c_str(),
                          static_cast<int>(b.size())) == CSTR_LESS_THAN;
}

bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(),
                          static_cast<int>(a.size()), b.c_str(),
                          static_cast<int>(b.size())) == CSTR_EQUAL;
}

HBRUSH EditLikeColor(HDC dc, COLORREF own, const Font& font) {
    COLORREF back = own != clr::Default ? own : clr::Window;
    SetTextColor(dc, ResolveColor(font.color));
    SetBkColor(dc, ResolveColor(back));
    return BrushFor(back);
}
}  // namespace

// ---- ItemList --------------------------------------------------------------------------

int ItemList::InsertPosition(const std::wstring& text) const {
    if (!sorted_) return Count();
    auto it = std::upper_bound(items_.begin(), items_.end(), text, SortsBefore);
    return static_cast<int>(it - items_.begin());
}

int ItemList::Insert(const std::wstring& text) {
    int index = InsertPosition(text);
    items_.insert(items_.begin() + index, text);
    return index;
}

void ItemList::Erase(int index) {
    if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
}

namespace {
constexpr ListMessages kListBoxMessages{LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,
                                        LB_SETCURSEL, LB_ADDSTRING};
constexpr ListMessages kComboBoxMessages{CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT,
                                         CB_SETCURSEL, CB_ADDSTRING};
}  // namespace

int ItemList::Add(HWND window, const ListMessages& m, const std::wstring& text, int& selected) {
    int index = Insert(text);
    if (window) SendMessageW(window, m.insert, index, reinterpret_cast<LPARAM>(text.c_str()));
    if (selected >= index) ++selected;
    return index;
}

void ItemList::Delete(HWND window, const ListMessages& m, int index, int& selected) {
    if (index < 0 || index >= Count()) return;
    Erase(index);
    if (window) SendMessageW(window, m.remove, index, 0);
    if (selected == index)
        selected = -1;
    else if (selected > index)
        --selected;
}

void ItemList::Reset(HWND window, const ListMessages& m, int& selected) {
    Clear();
    selected = -1;
    if (window) SendMessageW(window, m.reset, 0, 0);
}

void ItemList::Refill(HWND window, const ListMessages& m, int selected) const {
    SendMessageW(window, m.reset, 0, 0);
    for (const auto& item : items_)
        SendMessageW(window, m.add, 0, reinterpret_cast<LPARAM>(item.c_str()));
    SendMessageW(window, m.select, selected, 0);
}

void ItemList::Select(HWND window, const ListMessages& m, int index, int& selected) const {
    selected = (index >= 0 && index < Count()) ? index : -1;
    if (window) SendMessageW(window, m.select, selected, 0);
}

int ItemList::IndexOf(const std::wstring& text) const {
    for (int i = 0; i < Count(); ++i)
        if (SameTextIgnoringCase(items_[i], text)) return i;
    return -1;
}

// ---- ListBox ---------------------------------------------------------------------------

ListBox::ListBox(Form* owner, std::wstring name, ControlDesc desc)
    : Control(owner, std::move(name), ComponentKind::ListBox, desc),
      items_((desc.flags & Flag::Sorted) != 0) {}

DWORD ListBox::WindowStyle() const {
    return Control::WindowStyle() | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
}

int ListBox::AddItem(const std::wstring& text) {
    return items_.Add(Handle(), kListBoxMessages, text, itemIndex_);
}

void ListBox::DeleteItem(int index) {
    items_.Delete(Handle(), kListBoxMessages, index, itemIndex_);
}

void ListBox::Clear() { items_.Reset(Handle(), kListBoxMessages, itemIndex_); }

void ListBox::SetItemIndex(int index) {
    items_.Select(Handle(), kListBoxMessages, index, itemIndex_);
}

std::wstring ListBox::SelectedText() const {
    return itemIndex_ >= 0 ? Items()[itemIndex_] : std::wstring();
}

int ListBox::TopIndex() const {
    return Handle() ? static_cast<int>(SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0)) : 0;
}

int ListBox::ItemHeight() const {
    if (Handle()) return static_cast<int>(SendMessageW(Handle(), LB_GETITEMHEIGHT, 0, 0));
    return Scale(itemHeight_ ? itemHeight_ : 16);
}

int ListBox::ItemAtPos(POINT point, bool existing) const {
    if (point.x < 0 || point.y < 0) return -1;
    if (Handle()) {
        RECT client;
        GetClientRect(Handle(), &client);
        if (!PtInRect(&client, point)) return -1;
        for (int i = TopIndex(); i < Count(); ++i) {
            RECT item;
            if (SendMessageW(Handle(), LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item)) ==
                LB_ERR)
                break;
            if (PtInRect(&item, point)) return i;
            if (item.top > client.bottom) break;
        }
        return existing ? -1 : Count();
    }
    int index = point.y / std::max(1, ItemHeight());
    if (index < Count()) return index;
    return existing ? -1 : Count();
}

void ListBox::AfterCreate() { items_.Refill(Handle(), kListBoxMessages, itemIndex_); }

void ListBox::PushFont() {
    Control::PushFont();
    // A new font resets the item height of a plain list box.
    if (Handle() && itemHeight_) SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, Scale(itemHeight_));
}

HBRUSH ListBox::ControlColor(HDC dc) { return EditLikeColor(dc, Color(), EffectiveFont()); }

bool ListBox::ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_COMMAND) {
        if (HIWORD(wParam) == LBN_SELCHANGE) {
            LRESULT sel = SendMessageW(Handle(), LB_GETCURSEL, 0, 0);
            itemIndex_ = sel == LB_ERR ? -1 : static_cast<int>(sel);
            Fire([this] { Click(); });
        }
        result = 0;
        return true;
    }
    return Control::ParentMessage(message, wParam, lParam, result);
}

// ---- ComboBox --------------------------------------------------------------------------

ComboBox::ComboBox(Form* owner, std::wstring name, ControlDesc desc)
    : Control(owner, std::move(name), ComponentKind::ComboBox, desc),
      items_((desc.flags & Flag::Sorted) != 0) {
    if (Height() == 0) StoreBounds(Left(), Top(), Width(), 21);
}

DWORD ComboBox::WindowStyle() const {
    return Control::WindowStyle() | CBS_DROPDOWNLIST | WS_VSCROLL;
}

int ComboBox::DroppedHeight() const { return Scale((itemHeight_ ? itemHeight_ : 16) * 8 + 2); }

void ComboBox::PushBounds() {
    // The window's height includes the dropped-down list.
    RECT r = PixelBounds();
    SetWindowPos(Handle(), nullptr, r.left, r.top, r.right - r.left,
                 r.bottom - r.top + DroppedHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
}

int ComboBox::AddItem(const std::wstring& text) {
    return items_.Add(Handle(), kComboBoxMessages, text, itemIndex_);
}

void ComboBox::DeleteItem(int index) {
    items_.Delete(Handle(), kComboBoxMessages, index, itemIndex_);
}

void ComboBox::Clear() { items_.Reset(Handle(), kComboBoxMessages, itemIndex_); }

void ComboBox::SetItemIndex(int index) {
    items_.Select(Handle(), kComboBoxMessages, index, itemIndex_);
}

std::wstring ComboBox::Text() const {
    return itemIndex_ >= 0 ? Items()[itemIndex_] : std::wstring();
}

void ComboBox::AfterCreate() {
    PushBounds();
    if (itemHeight_) SendMessageW(Handle(), CB_SETITEMHEIGHT, 0, Scale(itemHeight_));
    items_.Refill(Handle(), kComboBoxMessages, itemIndex_);
}

void ComboBox::PushFont() {
    Control::PushFont();
    if (Handle() && itemHeight_) SendMessageW(Handle(), CB_SETITEMHEIGHT, 0, Scale(itemHeight_));
}

HBRUSH ComboBox::ControlColor(HDC dc) { return EditLikeColor(dc, Color(), EffectiveFont()); }

bool ComboBox::ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_COMMAND) {
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            LRESULT sel = SendMessageW(Handle(), CB_GETCURSEL, 0, 0);
            itemIndex_ = sel == CB_ERR ? -1 : static_cast<int>(sel);
            Fire(OnChange);
        }
        result = 0;
        return true;
    }
    return Control::ParentMessage(message, wParam, lParam, result);
}

// ---- CheckListBox ----------------------------------------------------------------------

CheckListBox::CheckListBox(Form* owner, std::wstring name, ControlDesc desc)
    : Control(owner, std::move(name), ComponentKind::CheckListBox, std::move(desc)) {}

DWORD CheckListBox::WindowStyle() const {
    return Control::WindowStyle() | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY |
           LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
}

int CheckListBox::AddItem(const std::wstring& text, bool checked) {
    items_.push_back(Item{text, checked, true});
    if (Handle()) SendMessageW(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    return Count() - 1;
}

void CheckListBox::DeleteItem(int index) {
    if (index < 0 || index >= Count()) return;
    items_.erase(items_.begin() + index);
    if (Handle()) SendMessageW(Handle(), LB_DELETESTRING, index, 0);
    if (itemIndex_ == index)
        itemIndex_ = -1;
    else if (itemIndex_ > index)
        --itemIndex_;
}

void CheckListBox::Clear() {
    items_.clear();
    itemIndex_ = -1;
    if (Handle()) SendMessageW(Handle(), LB_RESETCONTENT, 0, 0);
}

void CheckListBox::SetItemText(int index, const std::wstring& text) {
    items_.at(index).text = text;
    if (!Handle()) return;
    // Replace the string and keep the selection where it was.
    SendMessageW(Handle(), LB_DELETESTRING, index, 0);
    SendMessageW(Handle(), LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(text.c_str()));
    if (itemIndex_ == index) SendMessageW(Handle(), LB_SETCURSEL, index, 0);
}

void CheckListBox::SetChecked(int index, bool checked) {
    items_.at(index).checked = checked;
    RepaintItem(index);
}

void CheckListBox::SetItemEnabled(int index, bool enabled) {
    items_.at(index).enabled = enabled;
    RepaintItem(index);
}

int CheckListBox::CheckedCount() const {
    return static_cast<int>(
        std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.checked; }));
}

void CheckListBox::SetItemIndex(int index) {
    itemIndex_ = (index >= 0 && index < Count()) ? index : -1;
    if (Handle()) SendMessageW(Handle(), LB_SETCURSEL, itemIndex_, 0);
}

int CheckListBox::ItemHeightPixels() const {
    if (itemHeight_) return Scale(itemHeight_);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FontHandle());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return std::max<int>(tm.tmHeight + Scale(2), Scale(16));
}

int CheckListBox::CheckAreaWidth() const { return Scale(16); }

int CheckListBox::ItemAtPos(POINT point) const {
    if (point.x < 0 || point.y < 0) return -1;
    int top = Handle() ? static_cast<int>(SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0)) : 0;
    int index = top + point.y / std::max(1, ItemHeightPixels());
    return index < Count() ? index : -1;
}

void CheckListBox::ToggleItem(int index) {
    if (index < 0 || index >= Count() || !items_[index].enabled) return;
    items_[index].checked = !items_[index].checked;
    RepaintItem(index);
    if (OnClickCheck) OnClickCheck();
}

void CheckListBox::RepaintItem(int index) {
    if (!Handle()) return;
    RECT r;
    if (SendMessageW(Handle(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r)) != LB_ERR)
        InvalidateRect(Handle(), &r, TRUE);
}

void CheckListBox::AfterCreate() {
    SendMessageW(Handle(), LB_RESETCONTENT, 0, 0);
    for (const auto& item : items_)
        SendMessageW(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str()));
    SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, ItemHeightPixels());
    SendMessageW(Handle(), LB_SETCURSEL, itemIndex_, 0);
}

void CheckListBox::PushFont() {
    Control::PushFont();
    if (Handle()) SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, ItemHeightPixels());
}

void CheckListBox::DrawItem(const DRAWITEMSTRUCT& d) {
    HDC dc = d.hDC;
    RECT row = d.rcItem;
    COLORREF back = Color() != clr::Default ? Color() : clr::Window;
    FillRect(dc, &row, BrushFor(back));
    if (d.itemID == static_cast<UINT>(-1) || static_cast<int>(d.itemID) >= Count()) {
        if (d.itemState & ODS_FOCUS) DrawFocusRect(dc, &row);
        return;
    }
    const Item& item = items_[d.itemID];
    int box = Scale(13);
    int height = row.bottom - row.top;
    RECT check{row.left + Scale(2), row.top + (height - box) / 2, 0, 0};
    check.right = check.left + box;
    check.bottom = check.top + box;
    UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
    if (item.checked) state |= DFCS_CHECKED;
    if (!item.enabled || !Enabled()) state |= DFCS_INACTIVE;
    DrawFrameControl(dc, &check, DFC_BUTTON, state);

    RECT text = row;
    text.left = check.right + Scale(4);
    bool selected = (d.itemState & ODS_SELECTED) != 0;
    if (selected) FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
    HGDIOBJ old = SelectObject(dc, FontHandle());
    SetBkMode(dc, TRANSPARENT);
    COLORREF color = !item.enabled || !Enabled() ? GetSysColor(COLOR_GRAYTEXT)
                     : selected                  ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                 : ResolveColor(EffectiveFont().color);
    SetTextColor(dc, color);
    RECT inner = text;
    inner.left += Scale(2);
    DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &inner,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
    if (d.itemState & ODS_FOCUS) DrawFocusRect(dc, &text);
}

bool CheckListBox::ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_MEASUREITEM:
            reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight =
                static_cast<UINT>(ItemHeightPixels());
            result = TRUE;
            return true;
        case WM_DRAWITEM:
            DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
            result = TRUE;
            return true;
        case WM_COMMAND:
            if (HIWORD(wParam) == LBN_SELCHANGE) {
                LRESULT sel = SendMessageW(Handle(), LB_GETCURSEL, 0, 0);
                itemIndex_ = sel == LB_ERR ? -1 : static_cast<int>(sel);
                Fire([this] { Click(); });
            }
            result = 0;
            return true;
        default: return Control::ParentMessage(message, wParam, lParam, result);
    }
}

LRESULT CheckListBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            int index = ItemAtPos(pt);
            LRESULT r = Control::HandleMessage(message, wParam, lParam);
            if (index >= 0 && pt.x < CheckAreaWidth()) Fire([this, index] { ToggleItem(index); });
            return r;
        }
        case WM_CHAR:
            if (wParam == VK_SPACE) {
                if (itemIndex_ >= 0) Fire([this] { ToggleItem(itemIndex_); });
                return 0;
            }
            break;
        default: break;
    }
    return Control::HandleMessage(message, wParam, lParam);
}
