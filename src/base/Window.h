// A window object: one static procedure routes every message to the object
// whose pointer was stored at WM_NCCREATE. Windows of system classes (buttons,
// edits, list boxes) are subclassed instead and reach the same HandleMessage.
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
    // The object behind a window made by CreateHandle or CreateSubclassedHandle.
    static Window* FromHandle(HWND hwnd);

    // Registers (once per process) a window class whose procedure is ours; throws
    // TarvelError when the system refuses.
    static void RegisterWindowClass(const wchar_t* className, UINT style = 0,
                                    HBRUSH background = nullptr, HICON icon = nullptr);

protected:
    // False when the window could not be made, the last error telling why.
    bool CreateHandle(const wchar_t* className, const wchar_t* title, DWORD style, DWORD exStyle,
                      int x, int y, int width, int height, HWND parent = nullptr,
                      HMENU menuOrId = nullptr);
    // Creates a window of a system class and subclasses it.
    bool CreateSubclassedHandle(const wchar_t* className, const wchar_t* title, DWORD style,
                                DWORD exStyle, int x, int y, int width, int height, HWND parent,
                                HMENU menuOrId);
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR refData);
    HWND handle_ = nullptr;
    bool subclassed_ = false;
};
