#include "ui/HotKey.h"

HotKey::HotKey(std::wstring atomName, UINT modifiers, UINT virtualKey)
    : atomName_(std::move(atomName)), modifiers_(modifiers), virtualKey_(virtualKey) {}

HotKey::~HotKey() { Unregister(); }

bool HotKey::Register(HWND window) {
    if (!window) {
        lastError_ = ERROR_INVALID_WINDOW_HANDLE;
        return false;
    }
    if (window_ == window) return true;
    Unregister();
    // Adding an atom that exists only raises its count: the id stays the same.
    id_ = GlobalAddAtomW(atomName_.c_str());
    if (!id_) {
        lastError_ = GetLastError();
        return false;
    }
    if (!RegisterHotKey(window, id_, modifiers_, virtualKey_)) {
        lastError_ = GetLastError();
        return false;
    }
    lastError_ = 0;
    window_ = window;
    return true;
}

void HotKey::Unregister() {
    if (!window_) return;
    UnregisterHotKey(window_, id_);
    window_ = nullptr;
}
