// The screen saver's one window: full screen over every monitor, or a
// miniature inside the window Windows (or the options dialog) hands us.
#pragma once

#include <windows.h>

#include <optional>

#include "Handles.h"
#include "SaverInput.h"
#include "SaverScene.h"

// Kept free of the UI library: this small program needs one window, no forms.
class SaverWindow {
public:
    static constexpr const wchar_t* ClassName = L"TarvelScreenSaver";

    SaverWindow() = default;
    SaverWindow(const SaverWindow&) = delete;
    SaverWindow& operator=(const SaverWindow&) = delete;

    bool CreateFullScreen();
    bool CreatePreview(HWND parent);
    HWND Handle() const { return window_.get(); }

private:
    static LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static void RegisterClassOnce();
    bool CreateHandle(DWORD style, DWORD exStyle, const RECT& area, HWND parent);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
        return DefWindowProcW(Handle(), message, wParam, lParam);
    }
    void Start();
    void End();
    void Tick();
    void FollowParent();
    double Seconds() const;
    void Paint();
    void EnsureBuffer(int width, int height);

    bool fullScreen_ = false;
    bool ending_ = false;
    HWND parent_ = nullptr;
    std::optional<MouseMoveGate> mouse_;
    ULONGLONG startTick_ = 0;
    double phase_ = 0;  // where in the drift this run begins
    RECT lastMessage_{};
    bool drawField_ = true;
    SaverScene scene_;
    UniqueHBitmap buffer_;
    SIZE bufferSize_{};
    UniqueHWnd window_;  // declared last: the window goes before what it paints with
};

// The settings box: this screen saver has none.
void ShowNoSettings(HWND owner);
