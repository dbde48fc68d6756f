// Images, page controls with their tab sheets, spin edits, status bars and
// progress bars.
#pragma once

#include <string>
#include <vector>

#include "base/Handles.h"
#include "ui/StdControls.h"

// A picture from the program's resources.
struct Picture {
    enum class Type { None, Bitmap, Icon };
    Type type = Type::None;
    int id = 0;
    int size = 0;  // icons: edge in 96-DPI units

    static Picture Bitmap(int id) { return Picture{Type::Bitmap, id, 0}; }
    static Picture Icon(int id, int size = 32) { return Picture{Type::Icon, id, size}; }
};

class Image : public GraphicControl {
public:
    // Flags: AutoSize (take the picture's size), Transparent (a bitmap's lower-left
    // pixel colour is see-through), HandCursor, ShowHint.
    Image(Form* owner, std::wstring name, ControlDesc desc, Picture picture = {});

    // False when the resource does not exist; the image then shows nothing.
    bool SetPicture(const Picture& picture);
    bool HasPicture() const { return bitmap_ || icon_; }
    SIZE PictureSize() const { return pictureSize_; }  // pixels of the resource
    bool AutoSize() const { return (Flags() & Flag::AutoSize) != 0; }

protected:
    const wchar_t* WindowClassName() const override;
    void Paint(HDC dc, const RECT& client) override;

private:
    UniqueHBitmap bitmap_;
    UniqueHIcon icon_;
    int iconPixels_ = 0;
    Picture picture_;
    SIZE pictureSize_{0, 0};
};

class TabSheet;

// Tabs along the top, on as many rows as their captions need; the active tab
// sheet fills the rest.
class PageControl : public Control {
public:
    PageControl(Form* owner, std::wstring name, ControlDesc desc);

    const std::vector<TabSheet*>& Pages() const { return pages_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    int ActivePageIndex() const { return activeIndex_; }
    TabSheet* ActivePage() const;
    void SetActivePageIndex(int index);  // fires no event
    void SetActivePage(TabSheet* page);
    // What Ctrl+Tab (forward) and Ctrl+Shift+Tab do: the next page, round the end,
    // as the user's choice (OnChange runs).
    void SelectNextPage(bool forward);
    bool CtrlTab(bool forward) override;
    // What the rows of tabs after the first take from the pages' height, in
    // 96-DPI units (0 while the captions take one row).
    int ExtraRowsHeight() const;

    std::function<void()> OnChange;  // the user chose another page

    // Used by the tab sheets.
    void AddPage(TabSheet* page);
    void RemovePage(TabSheet* page);
    void PageCreated(TabSheet* page);
    void PageCaptionChanged(TabSheet* page);

protected:
    const wchar_t* WindowClassName() const override;
    DWORD WindowStyle() const override;
    DWORD WindowExStyle() const override { return WS_EX_CONTROLPARENT; }
    bool CanFocus() const override { return true; }
    void AfterCreate() override;
    void PushBounds() override;
    void FontChanged() override { LayoutPages(); }
    bool ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    friend class TabSheet;
    void LayoutPages();
    void ShowActivePage();
    int TabPosition(const TabSheet* page) const;
    std::vector<TabSheet*> pages_;
    int activeIndex_ = -1;
};

class TabSheet : public Control {
public:
    // desc.parent must be the page control; its bounds come from the page control.
    TabSheet(Form* owner, std::wstring name, ControlDesc desc);
    ~TabSheet() override;
    PageControl* Pages() const { return pageControl_; }
    int PageIndex() const;

protected:
    const wchar_t* WindowClassName() const override;
    bool OwnWindowClass() const override { return true; }
    DWORD WindowStyle() const override { return Control::WindowStyle() | WS_CLIPCHILDREN; }
    DWORD WindowExStyle() const override { return WS_EX_CONTROLPARENT; }
    void AfterCreate() override;
    void PushBounds() override;
    void CaptionChanged() override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class PageControl;
    PageControl* pageControl_;
    std::weak_ptr<void> pageControlAlive_;
};

class SpinEdit : public Control {
public:
    // An edit field with up and down arrows for a whole number in [min, max].
    SpinEdit(Form* owner, std::wstring name, ControlDesc desc, int minValue, int maxValue,
             int value);

    // The number typed in the field (not clamped); text that is not a number reads
    // as the minimum.
    int Value() const;
    // Clamps into the range (unless min and max are equal) and shows the result.
    void SetValue(int value);
    int MinValue() const { return min_; }
    int MaxValue() const { return max_; }
    void SetRange(int minValue, int maxValue);
    // The field's text as the user typed it.
    const std::wstring& Text() const { return text_; }
    void SetText(const std::wstring& text);
    int Clamp(long long value) const;

    std::function<void()> OnChange;  // the user typed or used the arrows

    bool OwnsWindow(HWND hwnd) const override;
    HWND ExtraWindow() const override { return arrows_.get(); }

protected:
    const wchar_t* WindowClassName() const override { return L"EDIT"; }
    DWORD WindowStyle() const override { return Control::WindowStyle() | ES_AUTOHSCROLL; }
    DWORD WindowExStyle() const override { return WS_EX_CLIENTEDGE; }
    bool CanFocus() const override { return true; }
    void AfterCreate() override;
    void PushBounds() override;
    void PushEnabled() override;
    void PushVisible() override;
    HBRUSH ControlColor(HDC dc) override;
    bool ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // A typed value outside the range is clamped when the field loses the focus.
    void Exiting() override;

private:
    int min_, max_;
    std::wstring text_;
    UniqueHWnd arrows_;
};

class StatusBar : public Control {
public:
    // Bottom-aligned, 19 units high unless the description says otherwise; panel
    // widths in 96-DPI units (the last panel takes what is left).
    StatusBar(Form* owner, std::wstring name, ControlDesc desc, std::vector<int> panelWidths);

    int PanelCount() const { return static_cast<int>(texts_.size()); }
    const std::wstring& PanelText(int index) const { return texts_.at(index); }
    void SetPanelText(int index, const std::wstring& text);
    // A panel's area in the status bar, in 96-DPI units (for controls placed in it).
    RECT PanelRect(int index) const;

protected:
    const wchar_t* WindowClassName() const override;
    DWORD WindowStyle() const override;
    void AfterCreate() override;
    void PushBounds() override;

private:
    void PushParts();
    std::vector<int> widths_;
    std::vector<std::wstring> texts_;
};

class ProgressBar : public Control {
public:
    ProgressBar(Form* owner, std::wstring name, ControlDesc desc, int minValue = 0,
                int maxValue = 100);
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    void SetRange(int minValue, int maxValue);
    void SetPosition(int position);  // kept within the range

protected:
    const wchar_t* WindowClassName() const override;
    void AfterCreate() override;

private:
    int min_, max_, position_;
};
