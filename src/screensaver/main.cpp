// Tarvel.scr: the screen saver that comes with Tarvel. Windows and Tarvel
// start it with "/S" (full screen), "/P <hwnd>" (preview) or "/C" (settings).
#include <windows.h>

#include "base/Handles.h"
#include "foundation/Identity.h"
#include "screensaver/SaverCommandLine.h"
#include "screensaver/SaverWindow.h"

namespace {

int RunMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

int RunFullScreen() {
    // One full-screen saver at a time: a second start just ends.
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, identity::ScreenSaverMutex));
    if (GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    SaverWindow window;
    if (!window.CreateFullScreen()) return 1;
    return RunMessageLoop();
}

int RunPreview(HWND parent) {
    if (!IsWindow(parent)) return 0;
    SaverWindow window;
    if (!window.CreatePreview(parent)) return 1;
    return RunMessageLoop();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
    const SaverCommand command = ParseSaverCommandLine(arguments ? arguments : L"");
    switch (command.mode) {
    case SaverMode::FullScreen:
        return RunFullScreen();
    case SaverMode::Preview:
        return RunPreview(command.window);
    case SaverMode::Configure:
        ShowNoSettings(command.window);
        return 0;
    case SaverMode::Nothing:
        break;
    }
    return 0;
}
