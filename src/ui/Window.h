// A window object: one static procedure routes every message to the object
// whose pointer was stored at WM_NCCREATE.
#pragma once

#include <windows.h>

class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND Handle() const { return handle_; }
    void DestroyHandle();

    // Registers (once per process) a window class whose procedure is ours.
    static void RegisterWindowClass(const wchar_t* className, UINT style = 0,
                                    HBRUSH background = nullptr, HICON icon = nullptr);

protected:
    bool CreateHandle(const wchar_t* className, const wchar_t* title, DWORD style, DWORD exStyle,
                      int x, int y, int width, int height, HWND parent = nullptr,
                      HMENU menuOrId = nullptr);
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
        return DefWindowProcW(handle_, message, wParam, lParam);
    }

private:
    static LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND handle_ = nullptr;
};
