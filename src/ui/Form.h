// A form: a top-level window with a name, created hidden, whose components are its
// members in the order of its component table, and whose events (creation, show,
// close) are member functions.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "base/Window.h"
#include "ui/Component.h"
#include "ui/Graphics.h"

class Control;

enum class FormBorder {
    None,    // no border and no caption
    Single,  // fixed single border with a caption: not resizable
    Sizeable,
};
namespace BorderIcon {
enum : unsigned { SystemMenu = 1, Minimize = 2, Maximize = 4 };
}
enum class FormPosition { Designed, ScreenCenter };

// Results of a modal showing; they match the dialog-box command identifiers.
namespace ModalResult {
enum : int {
    None = 0,
    Ok = IDOK,
    Cancel = IDCANCEL,
    Abort = IDABORT,
    Retry = IDRETRY,
    Ignore = IDIGNORE,
    Yes = IDYES,
    No = IDNO
};
}

struct FormDesc {
    std::wstring caption;
    int clientWidth = 0;  // 96-DPI units
    int clientHeight = 0;
    Font font;
    FormBorder border = FormBorder::Single;
    unsigned borderIcons = BorderIcon::SystemMenu;
    FormPosition position = FormPosition::Designed;
    int left = 0;
    int top = 0;
    bool taskbarButton = false;  // its own taskbar button (a program's only window)
};

class Form : public Window, public Component {
public:
    // A form without border, as hidden main forms have.
    explicit Form(std::wstring name, std::wstring caption = L"");
    Form(std::wstring name, FormDesc desc);
    ~Form() override;

    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& caption);

    // The form's font; controls follow it unless they have a face of their own.
    const Font& GetFont() const { return font_; }
    void SetFont(const Font& font);
    const std::wstring& FontName() const { return font_.name; }
    void SetFontName(const std::wstring& name);
    int FontSize() const { return font_.Size(); }  // points
    void SetFontSize(int points);                  // kept within +-1638 points

    int ClientWidth() const { return clientWidth_; }  // 96-DPI units
    int ClientHeight() const { return clientHeight_; }
    void SetClientSize(int width, int height);

    // Creates the (hidden) window and the windows of all controls, then runs the
    // creation event.
    void Create();
    // Shows the form and makes it the foreground window. The show event runs when
    // the form becomes visible, not again while it already is.
    void Show();
    // Shows the form where the user sees it without taking the keyboard from the
    // window that has it: for a window that appears by itself, so keys typed into
    // another program do not land here.
    void ShowInactive();
    void Hide();
    bool Visible() const;
    // Shows the form and runs a message loop until ModalResult is set or the form
    // is closed; the thread's other windows are disabled meanwhile. Returns the
    // modal result (Cancel when closed otherwise).
    int ShowModal();
    bool Modal() const { return modal_; }
    int GetModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    // Runs the close event (once per showing); ends a modal showing with Cancel,
    // hides a shown form, and ends the program when this is the main form. Asked
    // while the creation event runs, it waits until that event has finished.
    void Close();
    bool ClosePending() const { return closePending_; }
    bool Closed() const { return closed_; }
    void SetMainForm(bool isMain) { isMainForm_ = isMain; }

    // DPI of the monitor the form is on, and the conversion of 96-DPI units.
    int Dpi() const { return dpi_; }
    int Scale(int units) const { return MulDiv(units, dpi_, 96); }
    int Unscale(int pixels) const { return MulDiv(pixels, 96, dpi_); }

    // Controls in creation order.
    const std::vector<Control*>& Controls() const { return controls_; }
    Control* ControlById(int id) const;
    Control* FocusedControl() const;
    // Gives the control the keyboard focus now if the form is the foreground window,
    // else when the form is next activated; it never activates the form itself.
    void FocusControl(Control& control);
    // The window that shows the controls' hints; none until a control first needs it.
    HWND HintWindow() const;
    HWND EnsureHintWindow();

    // ---- Used by controls ---------------------------------------------------------------
    int RegisterControl(Control* control);  // returns the control's id
    void UnregisterControl(Control* control);
    HFONT FontHandle(const Font& font);
    // Routes a notification that a window received from a child control to it.
    bool RouteChildMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Places aligned controls again (after a size change of a container).
    void Realign();
    // The dialog keys (Tab, arrows, Enter, Escape, access keys) of any shown form;
    // true when the message was used. Every message loop calls it.
    static bool IsDialogKeyMessage(MSG& msg);

protected:
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormClose() {}
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    DWORD Style() const;
    DWORD ExStyle() const;
    void PlaceWindow();
    bool ShowWindowAs(int command);
    void ApplyTabOrder();
    void RealignChildrenOf(Control* parent, RECT area);
    void FontChanged();
    void DpiChanged(int dpi, const RECT* suggested);
    Control* DefaultButton(bool cancel) const;

    FormDesc desc_;
    std::wstring caption_;
    Font font_;
    int clientWidth_, clientHeight_;
    int dpi_ = 96;
    std::vector<Control*> controls_;
    std::map<std::wstring, UniqueHFont> fonts_;
    class HintTooltip;
    std::unique_ptr<HintTooltip> tooltip_;
    HWND lastFocus_ = nullptr;
    bool closed_ = false;
    bool closing_ = false;
    bool isMainForm_ = false;
    bool modal_ = false;
    int modalResult_ = 0;
    bool created_ = false;
    bool realigning_ = false;
    bool creating_ = false;      // the creation event runs
    bool closePending_ = false;  // a close request came meanwhile
};
