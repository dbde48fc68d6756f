// The base of every visual component. A control is a member of its form, declared
// with a description that reads like a row of the form's component table; it keeps
// its own state (caption, enabled, bounds, font) and pushes it to its window once
// the form has made the window, so the state can be read without any window.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "base/Window.h"
#include "ui/Component.h"
#include "ui/Graphics.h"

class Form;
class Control;

// Controls placed against an edge of their parent, in the order top, bottom, left,
// right, then the one that fills what is left.
enum class Align { None, Top, Bottom, Left, Right, Client };
enum class TextAlign { Left, Center, Right };

// Flags of a control description; each kind uses the ones that concern it.
namespace Flag {
enum : unsigned {
    Hidden = 1u << 0,
    Disabled = 1u << 1,
    NoTabStop = 1u << 2,  // skipped by the Tab key
    ShowHint = 1u << 3,   // the hint shows when the mouse rests on the control
    HandCursor = 1u << 4,
    Transparent = 1u << 5,  // labels, images: the parent shows through
    FixedSize = 1u << 6,    // labels: keep the described size instead of fitting the text
    AutoSize = 1u << 7,     // images: take the size of the picture
    ReadOnly = 1u << 8,
    WordWrap = 1u << 9,
    VScroll = 1u << 10,  // memos, lists: a vertical scroll bar
    NoBorder = 1u << 11,
    NoBevel = 1u << 12,  // panels
    Sorted = 1u << 13,   // list and combo boxes keep their items in alphabetical order
    Checked = 1u << 14,  // check boxes and radio buttons
    Default = 1u << 15,  // buttons: Enter clicks it
    Cancel = 1u << 16,   // buttons: Escape clicks it
};
}

// One row of a form's component table. Designated initialisers keep the order:
// parent, position, size, text, flags, then the rarer settings.
struct ControlDesc {
    Control* parent = nullptr;  // the visual parent; none: the form itself
    int left = 0;               // position and size in 96-DPI units
    int top = 0;
    int width = 0;
    int height = 0;
    std::wstring text;  // built-in caption
    unsigned flags = 0;
    int tabOrder = -1;  // place among the parent's controls; -1: just before the
                        // next control that has one (creation order if none has)
    Align align = Align::None;
    TextAlign alignment = TextAlign::Left;
    FontSpec font;                  // empty fields follow the parent's font
    COLORREF color = clr::Default;  // background
    std::wstring hint;
    int itemHeight = 0;  // list kinds, in 96-DPI units; 0: from the font
};

class Control : public Window, public Component {
public:
    Control(Form* owner, std::wstring name, ComponentKind kind, ControlDesc desc);
    ~Control() override;

    Form& OwnerForm() const { return *form_; }
    // The visual parent; nullptr for controls placed directly on the form.
    Control* Parent() const { return parent_; }
    // The window children are placed in (the form's when there is no parent).
    HWND ParentHandle() const;
    int Id() const { return id_; }
    // Whether the window belongs to this control (some controls have two).
    virtual bool OwnsWindow(HWND hwnd) const { return hwnd && hwnd == Handle(); }
    // A second window that belongs to the control and follows it in the tab order.
    virtual HWND ExtraWindow() const { return nullptr; }

    // ---- Text ------------------------------------------------------------------------
    virtual std::wstring Caption() const { return caption_; }
    virtual void SetCaption(const std::wstring& caption);
    const std::wstring& Hint() const { return hint_; }
    void SetHint(const std::wstring& hint);
    bool ShowsHint() const { return (flags_ & Flag::ShowHint) != 0; }
    // Takes down the hint window if it shows this control's hint.
    void CancelHint();

    // ---- State -----------------------------------------------------------------------
    virtual bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    // Visible, and so are all parents and the form.
    bool Showing() const;
    bool TabStop() const { return !(flags_ & Flag::NoTabStop) && CanFocus(); }
    int TabOrder() const { return tabOrder_; }
    unsigned Flags() const { return flags_; }

    // ---- Bounds (96-DPI units, relative to the parent) -----------------------------
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
    void SetTop(int top) { SetBounds(left_, top, width_, height_); }
    void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
    void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
    Align GetAlign() const { return align_; }
    // The area aligned children share, in this control's own coordinates.
    virtual RECT AlignArea() const { return RECT{0, 0, width_, height_}; }

    // ---- Font and colour --------------------------------------------------------------
    const FontSpec& OwnFont() const { return font_; }
    void SetFont(const FontSpec& font);
    // Face and size follow the parent's (and so, in the end, the form's).
    bool ParentFont() const { return !font_.OwnFace(); }
    Font EffectiveFont() const;
    void SetFontColor(COLORREF color);
    void SetFontUnderline(bool underline);
    void SetFontBold(bool bold);
    // Background: the control's own colour, else its parent's.
    COLORREF Color() const { return color_; }
    COLORREF EffectiveColor() const;
    void SetColor(COLORREF color);
    // Paints the whole client area in the background colour (for WM_ERASEBKGND).
    LRESULT EraseBackground(HDC dc) const;
    // A system cursor (IDC_HAND, IDC_WAIT) over the control; nullptr: the usual one.
    void SetCursor(const wchar_t* cursor) { cursor_ = cursor; }
    const wchar_t* Cursor() const { return cursor_; }

    // ---- Focus -----------------------------------------------------------------------
    void SetFocus();
    bool Focused() const;

    // ---- Events (the user's actions; code changes fire none) ----------------------------
    std::function<void()> OnClick;
    std::function<void()> OnEnter;  // the control received the input focus
    std::function<void()> OnExit;   // ... and lost it
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;
    std::function<void(int x, int y)> OnMouseMove;  // client pixels

    // Does what a click of the user does; for most kinds that is OnClick.
    virtual void Click();

    // Runs a user event: errors raised by handlers are shown in the error box
    // instead of crossing the window procedure.
    static void Fire(const std::function<void()>& handler);

    // ---- Used by the form ---------------------------------------------------------------
    // Makes the window (after the parent's); safe to call twice.
    void CreateWindowTree();
    // Puts bounds and font into the window again (after a DPI or font change).
    void Refresh();
    // The font has changed somewhere above: take it if we follow.
    virtual void ParentFontChanged();
    // A message that the parent window received about this control (WM_COMMAND,
    // WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM, WM_CTLCOLOR*, scrolling).
    virtual bool ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Ctrl+Tab (forward) or Ctrl+Shift+Tab pressed on the form; true when this
    // control took it (a shown page control turns the page).
    virtual bool CtrlTab(bool /*forward*/) { return false; }

protected:
    // What a kind defines about its window.
    virtual const wchar_t* WindowClassName() const = 0;
    virtual bool OwnWindowClass() const { return false; }
    virtual DWORD WindowStyle() const;
    virtual DWORD WindowExStyle() const { return 0; }
    virtual bool CanFocus() const { return false; }
    // The window exists: push the kind's own state into it.
    virtual void AfterCreate() {}
    // Bounds went to the window (a kind with two windows moves the second).
    virtual void PushBounds();
    virtual void PushFont();
    virtual void PushEnabled();
    virtual void PushVisible();
    virtual void FontChanged() {}
    virtual void CaptionChanged() {}
    // The input focus left the control (before OnExit runs).
    virtual void Exiting() {}
    virtual HBRUSH ControlColor(HDC dc);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    HFONT FontHandle() const;
    RECT PixelBounds() const;
    int Scale(int units) const;
    int Unscale(int pixels) const;
    int UnscaleUp(int pixels) const;  // rounds up, so a fitted size never cuts a pixel off
    void Invalidate() const;
    // Sets bounds from the layout or from the window without moving the window again.
    void StoreBounds(int left, int top, int width, int height);
    // The window text without running the kind's caption logic.
    void PushText(const std::wstring& text);
    bool pushing_ = false;  // set while code writes into the window

private:
    void UpdateTooltip();
    void TrackMouse();
    void FontSettingChanged();

    Form* form_;
    Control* parent_;
    int id_;
    std::wstring caption_;
    std::wstring hint_;
    unsigned flags_;
    bool enabled_;
    bool visible_;
    int tabOrder_;
    int left_, top_, width_, height_;
    Align align_;
    FontSpec font_;
    COLORREF color_;
    const wchar_t* cursor_ = nullptr;
    bool mouseInside_ = false;
    bool toolAdded_ = false;

protected:
    TextAlign alignment_;
    int itemHeight_;
};
