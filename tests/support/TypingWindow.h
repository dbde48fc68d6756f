// A top-level window of the test process with an edit control filling it: the
// window the user types into while something of Tarvel's shows above it. It counts
// the clicks that reach the edit. One for the whole program: under Wine, a window
// created after the focused one was destroyed gets no keyboard input.
#pragma once

#include <windows.h>

#include <string>

#include "base/Handles.h"

namespace test {

class TypingWindow {
public:
    static TypingWindow& Instance();
    TypingWindow(const TypingWindow&) = delete;
    TypingWindow& operator=(const TypingWindow&) = delete;

    HWND Frame() const { return frame_.get(); }
    HWND Edit() const { return edit_; }
    // Left button presses the edit received, as this thread pumped them.
    int EditClicks() const { return editClicks_; }
    std::wstring Text() const;
    POINT EditCentre() const;
    // The pointer there, a left click, and this thread pumping while Wine delivers it.
    bool ClickEdit() const;
    // Made the foreground window with the focus in the edit, once the keys typed on
    // the X side reach it (this thread pumping meanwhile).
    bool HasKeyboard();

private:
    TypingWindow();
    static LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    UniqueHWnd frame_;
    HWND edit_ = nullptr;  // a child: destroyed with the frame
    WNDPROC editProc_ = nullptr;
    int editClicks_ = 0;
};

}  // namespace test
