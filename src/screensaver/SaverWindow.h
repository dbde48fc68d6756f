// The screen saver's one window: full screen over every monitor, or a
// miniature inside the window Windows (or the options dialog) hands us.
#pragma once

#include <windows.h>

#include <optional>

#include "base/Handles.h"
#include "base/Window.h"
#include "screensaver/SaverInput.h"
#include "screensaver/SaverScene.h"

// On the window base alone, free of the UI library: this small program needs
// one window, no forms.
class SaverWindow : public Window {
public:
    static constexpr const wchar_t* ClassName = L"TarvelScreenSaver";

    SaverWindow() = default;
    // The window goes before what it paints with.
    ~SaverWindow() override { DestroyHandle(); }

    // Each throws TarvelError when the window cannot be made.
    void CreateFullScreen();
    void CreatePreview(HWND parent);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateWindowIn(DWORD style, DWORD exStyle, const RECT& area, HWND parent);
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
};

// The settings box: this screen saver has none.
void ShowNoSettings(HWND owner);
