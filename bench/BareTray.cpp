// The least a tray program can be: one hidden window, one notification-area icon
// whose picture moves to the next frame once a second. bench/run measures
// Tarvel.exe against it; WM_CLOSE ends it.
#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "Resources.h"
#include "base/Handles.h"

namespace {

constexpr UINT CallbackMessage = WM_APP + 1;
constexpr UINT_PTR FrameTimer = 1;
constexpr int FrameCount = 8;

std::vector<UniqueHIcon> frames;
size_t frame = 0;

NOTIFYICONDATAW IconData(HWND window, UINT flags) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = 1;
    data.uFlags = flags;
    data.uCallbackMessage = CallbackMessage;
    data.hIcon = frames[frame].get();
    wcscpy_s(data.szTip, L"BareTray");
    return data;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER: {
            frame = (frame + 1) % frames.size();
            NOTIFYICONDATAW data = IconData(window, NIF_ICON);
            Shell_NotifyIconW(NIM_MODIFY, &data);
            return 0;
        }
        case WM_DESTROY: {
            NOTIFYICONDATAW data = IconData(window, 0);
            Shell_NotifyIconW(NIM_DELETE, &data);
            PostQuitMessage(0);
            return 0;
        }
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
    for (int i = 0; i < FrameCount; ++i) {
        UniqueHIcon icon(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_FRAME0 + i),
                                                       IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR)));
        if (icon) frames.push_back(std::move(icon));
    }
    if (frames.empty()) return 1;

    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"BareTray";
    if (!RegisterClassW(&wc)) return 1;
    // A top-level window, never shown: the shell's callback target.
    UniqueHWnd window(CreateWindowExW(WS_EX_TOOLWINDOW, L"BareTray", L"BareTray", WS_POPUP, 0, 0, 0,
                                      0, nullptr, nullptr, instance, nullptr));
    if (!window) return 1;
    NOTIFYICONDATAW data = IconData(window.get(), NIF_ICON | NIF_MESSAGE | NIF_TIP);
    if (!Shell_NotifyIconW(NIM_ADD, &data)) return 1;
    SetTimer(window.get(), FrameTimer, 1000, nullptr);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // WM_DESTROY has run: the window is gone.
    window.release();
    return 0;
}
