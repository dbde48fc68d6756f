#include "screensaver/SaverWindow.h"

#include <windowsx.h>

#include <algorithm>

#include "base/Errors.h"

namespace {

constexpr UINT_PTR FrameTimer = 1;
constexpr UINT FrameMs = 50;           // 20 frames a second: smooth enough for a slow drift
constexpr double FadeInSeconds = 2.0;  // the message appears gently

RECT VirtualScreen() {
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN),
            y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

}  // namespace

void SaverWindow::CreateWindowIn(DWORD style, DWORD exStyle, const RECT& area, HWND parent) {
    RegisterWindowClass(ClassName);
    ThrowLastErrorIf(!CreateHandle(ClassName, L"Tarvel", style, exStyle, area.left, area.top,
                                   area.right - area.left, area.bottom - area.top, parent),
                     L"Cannot create the screen saver's window");
}

void SaverWindow::CreateFullScreen() {
    fullScreen_ = true;
    POINT cursor{};
    GetCursorPos(&cursor);
    mouse_.emplace(cursor);
    CreateWindowIn(WS_POPUP, WS_EX_TOPMOST, VirtualScreen(), nullptr);
    Start();
    ShowCursor(FALSE);
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
    SetFocus(Handle());
}

void SaverWindow::CreatePreview(HWND parent) {
    parent_ = parent;
    RECT area{};
    GetClientRect(parent, &area);
    // No parent notification: the parent belongs to another process that may be
    // busy, and creation must not wait for it.
    CreateWindowIn(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, WS_EX_NOPARENTNOTIFY, area, parent);
    Start();
}

void SaverWindow::Start() {
    startTick_ = GetTickCount64();
    phase_ = static_cast<double>(GetTickCount() % 600);
    RECT client{};
    GetClientRect(Handle(), &client);
    scene_.Resize(client.right, client.bottom);
    SetTimer(Handle(), FrameTimer, FrameMs, nullptr);
}

void SaverWindow::End() {
    if (ending_) return;
    ending_ = true;
    PostMessageW(Handle(), WM_CLOSE, 0, 0);
}

double SaverWindow::Seconds() const { return phase_ + (GetTickCount64() - startTick_) / 1000.0; }

void SaverWindow::Tick() {
    if (!fullScreen_) FollowParent();
    if (!Handle()) return;
    // Between two drawings of the field only the message moves: repaint just
    // where it was and where it goes.
    const double seconds = Seconds();
    const RECT now = scene_.MessageBounds(seconds);
    if (scene_.FieldDue(seconds)) {
        drawField_ = true;
        InvalidateRect(Handle(), nullptr, FALSE);
    } else {
        RECT both{};
        UnionRect(&both, &lastMessage_, &now);
        InvalidateRect(Handle(), &both, FALSE);
    }
    lastMessage_ = now;
}

void SaverWindow::FollowParent() {
    // The parent's destruction takes this window with it; the check covers a
    // parent that goes away in a way that does not.
    if (!IsWindow(parent_)) {
        DestroyWindow(Handle());  // its WM_DESTROY ends the message loop
        return;
    }
    RECT area{}, own{};
    GetClientRect(parent_, &area);
    GetClientRect(Handle(), &own);
    if (area.right != own.right || area.bottom != own.bottom)
        SetWindowPos(Handle(), nullptr, 0, 0, area.right, area.bottom,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

void SaverWindow::EnsureBuffer(int width, int height) {
    if (buffer_ && bufferSize_.cx == width && bufferSize_.cy == height) return;
    HDC screen = GetDC(Handle());
    buffer_.reset(CreateCompatibleBitmap(screen, width, height));
    ReleaseDC(Handle(), screen);
    bufferSize_ = {width, height};
}

void SaverWindow::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(Handle(), &ps);
    RECT client{};
    GetClientRect(Handle(), &client);
    if (client.right > 0 && client.bottom > 0) {
        EnsureBuffer(client.right, client.bottom);
        scene_.Resize(client.right, client.bottom);
        const double elapsed = (GetTickCount64() - startTick_) / 1000.0;
        const double seconds = Seconds();
        const RECT area = ps.rcPaint;
        UniqueHDC memory(CreateCompatibleDC(dc));
        HGDIOBJ old = SelectObject(memory.get(), buffer_.get());
        // Only with the whole window to paint, or the field would show a seam.
        if (drawField_ && EqualRect(&area, &client)) {
            scene_.DrawField(memory.get(), seconds);
            drawField_ = false;
        }
        scene_.Paint(memory.get(), area, seconds, std::min(1.0, elapsed / FadeInSeconds));
        BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top,
               memory.get(), area.left, area.top, SRCCOPY);
        SelectObject(memory.get(), old);
    }
    EndPaint(Handle(), &ps);
}

LRESULT SaverWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: Paint(); return 0;
        case WM_ERASEBKGND: return 1;  // the frame covers everything
        case WM_SIZE:
            drawField_ = true;
            InvalidateRect(Handle(), nullptr, FALSE);
            return 0;
        case WM_TIMER:
            if (wParam == FrameTimer) Tick();
            return 0;
        case WM_DESTROY:
            KillTimer(Handle(), FrameTimer);
            PostQuitMessage(0);
            return 0;
        default: break;
    }
    if (!fullScreen_) return DefaultHandling(message, wParam, lParam);

    switch (message) {
        // Key down only: the release of a key that someone else took as a hot key
        // (F4 ending the rest) must not end the screen saver.
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN: End(); return 0;
        case WM_MOUSEMOVE: {
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(Handle(), &at);
            if (mouse_ && mouse_->EndsSaver(at)) End();
            return 0;
        }
        case WM_SYSCOMMAND:
            // No second screen saver on top of this one.
            if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
            break;
        case WM_DISPLAYCHANGE: {
            const RECT screen = VirtualScreen();
            SetWindowPos(Handle(), HWND_TOPMOST, screen.left, screen.top,
                         screen.right - screen.left, screen.bottom - screen.top, SWP_NOACTIVATE);
            return 0;
        }
        default: break;
    }
    return DefaultHandling(message, wParam, lParam);
}

void ShowNoSettings(HWND owner) {
    if (owner && !IsWindow(owner)) owner = nullptr;
    MessageBoxW(owner, L"This screen saver has no settings.", L"Tarvel",
                MB_OK | MB_ICONINFORMATION);
}
