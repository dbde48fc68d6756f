// A form: a top-level window with a name, created hidden, whose creation and
// close events are member functions.
#pragma once

#include <string>

#include "Component.h"
#include "Window.h"

class Form : public Window, public Component {
public:
    explicit Form(std::wstring name, std::wstring caption = L"");
    ~Form() override = default;

    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& caption);

    // Creates the (hidden) window and runs the creation event.
    void Create();
    // Runs the close event; closing the main form ends the program.
    void Close();
    bool Closed() const { return closed_; }
    void SetMainForm(bool isMain) { isMainForm_ = isMain; }

protected:
    virtual void FormCreate() {}
    virtual void FormClose() {}
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::wstring caption_;
    bool closed_ = false;
    bool closing_ = false;
    bool isMainForm_ = false;
};
