// Labels, panels, memos, buttons, check boxes, radio buttons and radio groups.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/Control.h"

class Action;

// A control drawn by us rather than by a system class (labels, images): it paints
// its own face, takes clicks with the mouse and never takes the focus.
class GraphicControl : public Control {
public:
    using Control::Control;
    bool Transparent() const { return (Flags() & Flag::Transparent) != 0; }

protected:
    bool OwnWindowClass() const override { return true; }
    virtual void Paint(HDC dc, const RECT& client) = 0;
    // The parent's background under the control (for transparent ones), or our colour.
    virtual void PaintBackground(HDC dc, const RECT& client);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool pressed_ = false;
};

class Label : public GraphicControl {
public:
    // Labels fit their caption unless Flag::FixedSize is given.
    Label(Form* owner, std::wstring name, ControlDesc desc);

    bool AutoSize() const { return !(Flags() & Flag::FixedSize); }
    TextAlign Alignment() const { return alignment_; }
    void SetAlignment(TextAlign alignment);
    // Fits the bounds to the caption in the current font (auto-size labels only).
    void AdjustSize();

protected:
    const wchar_t* WindowClassName() const override;
    void AfterCreate() override { AdjustSize(); }
    void CaptionChanged() override;
    void FontChanged() override { AdjustSize(); }
    void Paint(HDC dc, const RECT& client) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    UINT TextFormat() const;
};

class Panel : public Control {
public:
    // A raised one-pixel bevel unless Flag::NoBevel; the caption is centred.
    Panel(Form* owner, std::wstring name, ControlDesc desc);
    bool Bevel() const { return !(Flags() & Flag::NoBevel); }
    RECT AlignArea() const override;

protected:
    const wchar_t* WindowClassName() const override;
    bool OwnWindowClass() const override { return true; }
    DWORD WindowStyle() const override { return Control::WindowStyle() | WS_CLIPCHILDREN; }
    DWORD WindowExStyle() const override { return WS_EX_CONTROLPARENT; }
    void CaptionChanged() override { Invalidate(); }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class Memo : public Control {
public:
    // Flags: ReadOnly, WordWrap, VScroll, NoBorder, NoTabStop. The background is the
    // window colour unless desc.color gives another.
    Memo(Form* owner, std::wstring name, ControlDesc desc);

    std::vector<std::wstring> Lines() const { return lines_; }
    int LineCount() const { return static_cast<int>(lines_.size()); }
    // The lines joined by CR LF.
    std::wstring Text() const;
    // Splits at CR LF, LF or CR; a final line break adds no empty line.
    void SetText(const std::wstring& text);
    void SetLines(std::vector<std::wstring> lines);
    void AddLine(const std::wstring& line);
    void Clear() { SetLines({}); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);

    std::wstring Caption() const override { return Text(); }
    void SetCaption(const std::wstring& caption) override { SetText(caption); }

    std::function<void()> OnChange;  // the user changed the text

protected:
    const wchar_t* WindowClassName() const override { return L"EDIT"; }
    DWORD WindowStyle() const override;
    DWORD WindowExStyle() const override;
    bool CanFocus() const override { return true; }
    void AfterCreate() override;
    HBRUSH ControlColor(HDC dc) override;
    bool ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void PushLines();
    std::vector<std::wstring> lines_;
    bool readOnly_;
};

class Button : public Control {
public:
    // A button linked to an action shows the action's caption and enabled state and
    // executes it when clicked. The action may be declared after the button.
    Button(Form* owner, std::wstring name, ControlDesc desc, Action* action = nullptr);
    ~Button() override;

    Action* LinkedAction() const { return action_; }
    std::wstring Caption() const override;
    // On a linked button: shows until the action's caption changes again.
    void SetCaption(const std::wstring& caption) override;
    bool Enabled() const override;
    // Set on a form shown modally when the button is clicked (after its command).
    int GetModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    bool IsDefault() const { return (Flags() & Flag::Default) != 0; }
    bool IsCancel() const { return (Flags() & Flag::Cancel) != 0; }

    void Click() override;

protected:
    const wchar_t* WindowClassName() const override { return L"BUTTON"; }
    DWORD WindowStyle() const override;
    bool CanFocus() const override { return true; }
    void AfterCreate() override;
    bool ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Link();
    void ActionChanged();
    Action* action_;
    int subscription_ = 0;
    std::weak_ptr<void> actionAlive_;
    bool ownCaption_ = false;
    int modalResult_ = 0;
};

class CheckBox : public Control {
public:
    // Flag::Checked gives the initial state.
    CheckBox(Form* owner, std::wstring name, ControlDesc desc);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);  // fires no event
    void Click() override;          // toggles, then OnClick

protected:
    const wchar_t* WindowClassName() const override { return L"BUTTON"; }
    DWORD WindowStyle() const override { return Control::WindowStyle() | BS_AUTOCHECKBOX; }
    bool CanFocus() const override { return true; }
    void AfterCreate() override;
    bool ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    bool checked_;
};

// The radio buttons with the same visual parent form one group: checking one
// unchecks the others.
class RadioButton : public Control {
public:
    RadioButton(Form* owner, std::wstring name, ControlDesc desc);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);  // fires no event
    void Click() override;          // checks, then OnClick
    std::vector<RadioButton*> Group() const;

protected:
    const wchar_t* WindowClassName() const override { return L"BUTTON"; }
    DWORD WindowStyle() const override;
    bool CanFocus() const override { return true; }
    void AfterCreate() override;
    bool ParentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void PushChecked();
    void UpdateGroupTabStops();
    bool checked_;
};

// A frame with a caption drawn around other controls (which are not its children).
// It lies below its siblings and paints only where none of them is, so the controls
// it frames always show.
class RadioGroup : public Control {
public:
    RadioGroup(Form* owner, std::wstring name, ControlDesc desc);

protected:
    const wchar_t* WindowClassName() const override { return L"BUTTON"; }
    DWORD WindowStyle() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};
