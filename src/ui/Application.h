// The application object: the hidden top-level window, of the class the program
// names, that stands for the program (no taskbar button), and the message loop.
#pragma once

#include <functional>
#include <string>

#include "base/Window.h"

class Application : public Window {
public:
    static Application& Instance();

    // The names other programs find this program's windows by: the application
    // window's class and title, and the class of every form.
    struct Names {
        std::wstring windowClass;
        std::wstring title;
        std::wstring formClass;
    };
    // Creates the hidden application window with the given names and gives it the
    // tool-window style; throws TarvelError when the window cannot be made.
    void Initialize(const Names& names);
    const std::wstring& Title() const { return title_; }
    // The class of every form: "TForm" until Initialize names the program's own.
    const std::wstring& FormClass() const { return formClass_; }

    // What the close message (and the end of the Windows session) does: closes the
    // main form.
    void SetCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }
    // The close handler for as long as it lives. Declared after the form it closes,
    // it is gone first, also when the form's creation fails: the error box pumps
    // messages, and a close request then must not reach a form that is no more.
    class CloseHandlerScope {
    public:
        CloseHandlerScope(Application& app, std::function<void()> handler) : app_(app) {
            app_.SetCloseHandler(std::move(handler));
        }
        ~CloseHandlerScope() { app_.SetCloseHandler(nullptr); }
        CloseHandlerScope(const CloseHandlerScope&) = delete;
        CloseHandlerScope& operator=(const CloseHandlerScope&) = delete;

    private:
        Application& app_;
    };

    int Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    void BringToFront();
    // Shows an error raised by a handler in the standard error box. One box at a
    // time: errors raised while one is open (a handler that fails every second) are
    // dropped, so boxes never stack.
    void ShowError(const std::wstring& text);
    bool ErrorBoxOpen() const { return errorBoxOpen_; }
    // ShowError from any thread: a worker passes the text to the user-interface thread.
    void ReportError(const std::wstring& text);
    // Runs a handler, reporting any error it raises the standard way.
    void Guard(const std::function<void()>& handler) noexcept;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    Application();
    std::wstring title_;
    std::wstring formClass_ = L"TForm";
    std::function<void()> closeHandler_;
    bool terminated_ = false;
    bool errorBoxOpen_ = false;
    DWORD threadId_ = 0;  // the user-interface thread
};
