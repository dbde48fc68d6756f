#include "base/MessagePump.h"

namespace {
MessageFilter messageFilter = nullptr;
}  // namespace

void SetMessageFilter(MessageFilter filter) { messageFilter = filter; }

void DispatchOneMessage(MSG& msg) {
    if (messageFilter && messageFilter(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

bool ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        DispatchOneMessage(msg);
    }
    return true;
}
