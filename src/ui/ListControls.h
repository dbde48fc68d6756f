// List boxes, drop-down combo boxes and check-list boxes. Each keeps its items and
// selection itself; the window shows them.
#pragma once

#include <string>
#include <vector>

#include "ui/Control.h"

// The items of a list, sorted or in the order added.
// The messages that mirror an item list into a list box or a combo box.
struct ListMessages {
    UINT insert, remove, reset, select, add;
};

class ItemList {
public:
    explicit ItemList(bool sorted) : sorted_(sorted) {}
    const std::vector<std::wstring>& Items() const { return items_; }
    int Count() const { return static_cast<int>(items_.size()); }
    // The index the text goes to: the end, or its alphabetical place (after equal ones).
    int InsertPosition(const std::wstring& text) const;
    int Insert(const std::wstring& text);
    void Erase(int index);
    void Clear() { items_.clear(); }
    // First item equal to the text apart from letter case, or -1.
    int IndexOf(const std::wstring& text) const;
    bool Sorted() const { return sorted_; }

    // The same changes made in the list and in its window (when there is one),
    // keeping a selection index in step with them.
    int Add(HWND window, const ListMessages& m, const std::wstring& text, int& selected);
    void Delete(HWND window, const ListMessages& m, int index, int& selected);
    void Reset(HWND window, const ListMessages& m, int& selected);
    void Select(HWND window, const ListMessages& m, int index, int& selected) const;
    // Puts every item and the selection into a newly created window.
    void Refill(HWND window, const ListMessages& m, int selected) const;

private:
    std::vector<std::wstring> items_;
    bool sorted_;
};

class ListBox : public Control {
public:
    // Flags: Sorted, NoTabStop. desc.itemHeight sets the item height.
    ListBox(Form* owner, std::wstring name, ControlDesc desc);

    const std::vector<std::wstring>& Items() const { return items_.Items(); }
    int Count() const { return items_.Count(); }
    int AddItem(const std::wstring& text);  // returns where it went
    void DeleteItem(int index);
    void Clear();
    bool Sorted() const { return items_.Sorted(); }
    int IndexOf(const std::wstring& text) const { return items_.IndexOf(text); }

    int ItemIndex() const { return itemIndex_; }  // -1: nothing selected
    void SetItemIndex(int index);                 // fires no event
    std::wstring SelectedText() const;
    int TopIndex() const;
    int ItemHeight() const;  // pixels
    // The item under a client point (pixels), or -1; with `existing`, a point below
    // the last item is no item either.
    int ItemAtPos(POINT point, bool existing) const;

    // OnClick runs when the user changes the selection.

protected:
    const wchar_t* WindowClassName() const override { return L"LISTBOX"; }
    DWORD WindowStyle() const override;
    DWORD WindowExStyle() const override { return WS_EX_CLIENTEDGE; }
    bool CanFocus() const override { return true; }
    void AfterCreate() override;
    void PushFont() override;
    HBRUSH ControlColor(HDC dc) override;
    bool ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    ItemList items_;
    int itemIndex_ = -1;
};

class ComboBox : public Control {
public:
    // A drop-down list: the user picks an item but cannot type. Flags: Sorted.
    ComboBox(Form* owner, std::wstring name, ControlDesc desc);

    const std::vector<std::wstring>& Items() const { return items_.Items(); }
    int Count() const { return items_.Count(); }
    int AddItem(const std::wstring& text);
    void DeleteItem(int index);
    void Clear();
    bool Sorted() const { return items_.Sorted(); }
    int IndexOf(const std::wstring& text) const { return items_.IndexOf(text); }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);  // fires no event
    std::wstring Text() const;     // the selected item, or empty

    std::function<void()> OnChange;  // the user picked another item

protected:
    const wchar_t* WindowClassName() const override { return L"COMBOBOX"; }
    DWORD WindowStyle() const override;
    bool CanFocus() const override { return true; }
    void AfterCreate() override;
    void PushBounds() override;
    void PushFont() override;
    HBRUSH ControlColor(HDC dc) override;
    bool ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    int DroppedHeight() const;
    ItemList items_;
    int itemIndex_ = -1;
};

// A list whose items each have a check box; items can be disabled one by one.
class CheckListBox : public Control {
public:
    CheckListBox(Form* owner, std::wstring name, ControlDesc desc);

    int Count() const { return static_cast<int>(items_.size()); }
    int AddItem(const std::wstring& text, bool checked = false);
    void DeleteItem(int index);
    void Clear();
    const std::wstring& ItemText(int index) const { return items_.at(index).text; }
    void SetItemText(int index, const std::wstring& text);
    bool Checked(int index) const { return items_.at(index).checked; }
    void SetChecked(int index, bool checked);  // fires no event
    bool ItemEnabled(int index) const { return items_.at(index).enabled; }
    void SetItemEnabled(int index, bool enabled);
    int CheckedCount() const;
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    int ItemAtPos(POINT point) const;  // client pixels; -1 below the last item

    // What the user's click on an item's box (or Space) does: an enabled item
    // changes its check and OnClickCheck runs; a disabled one stays as it is.
    void ToggleItem(int index);
    std::function<void()> OnClickCheck;

protected:
    const wchar_t* WindowClassName() const override { return L"LISTBOX"; }
    DWORD WindowStyle() const override;
    DWORD WindowExStyle() const override { return WS_EX_CLIENTEDGE; }
    bool CanFocus() const override { return true; }
    void AfterCreate() override;
    void PushFont() override;
    bool ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Item {
        std::wstring text;
        bool checked = false;
        bool enabled = true;
    };
    int ItemHeightPixels() const;
    int CheckAreaWidth() const;  // pixels from the left edge that toggle the check
    void DrawItem(const DRAWITEMSTRUCT& d);
    void RepaintItem(int index);
    std::vector<Item> items_;
    int itemIndex_ = -1;
};
