// A system-wide hot key for a window, identified by a global atom (so its id
// cannot clash with another program's). The window receives WM_HOTKEY with the
// atom as wParam. The atom is never deleted: another instance may hold it.
#pragma once

#include <windows.h>

#include <string>

class HotKey {
public:
    explicit HotKey(std::wstring atomName, UINT modifiers = 0, UINT virtualKey = VK_F4);
    ~HotKey();  // unregisters
    HotKey(const HotKey&) = delete;
    HotKey& operator=(const HotKey&) = delete;

    // Adds the atom and registers the key for the window; false when another
    // registration holds the key (LastError() says why).
    bool Register(HWND window);
    void Unregister();
    bool Registered() const { return window_ != nullptr; }
    ATOM Id() const { return id_; }
    DWORD LastError() const { return lastError_; }

private:
    std::wstring atomName_;
    UINT modifiers_;
    UINT virtualKey_;
    ATOM id_ = 0;
    HWND window_ = nullptr;
    DWORD lastError_ = 0;
};
