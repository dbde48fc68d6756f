// Tarvel.scr: the screen saver that comes with Tarvel. Windows and Tarvel
// start it with "/S" (full screen), "/P <hwnd>" (preview) or "/C" (settings).
#include <windows.h>

#include "base/Barrier.h"
#include "base/Handles.h"
#include "base/LazyImport.h"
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
    window.CreateFullScreen();
    return RunMessageLoop();
}

int RunPreview(HWND parent) {
    if (!IsWindow(parent)) return 0;
    SaverWindow window;
    window.CreatePreview(parent);
    return RunMessageLoop();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
    // Before anything loads a DLL by name: only the system folder is searched.
    KeepDllSearchInSystemFolder();
    const SaverCommand command = ParseSaverCommandLine(arguments ? arguments : L"");
    switch (command.mode) {
        // A window that cannot be made leaves its reason for the debugger and ends the saver.
        case SaverMode::FullScreen: return Barrier(1, RunFullScreen);
        case SaverMode::Preview: return Barrier(1, [&] { return RunPreview(command.window); });
        case SaverMode::Configure: ShowNoSettings(command.window); return 0;
        case SaverMode::Nothing: break;
    }
    return 0;
}
