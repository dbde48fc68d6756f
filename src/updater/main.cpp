// The Updater's entry: one instance at a time, the window shown at once or, in a
// silent run, only when its check finds something; after it has closed, the start
// of the Updater's own new file when the run put it in place.
#include <windows.h>

#include "base/Barrier.h"
#include "base/Errors.h"
#include "base/Handles.h"
#include "base/LazyImport.h"
#include "foundation/Identity.h"
#include "foundation/Messages.h"
#include "foundation/Paths.h"
#include "ui/Application.h"
#include "updater/FormUpdate.h"
#include "updater/SelfUpdate.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Before anything loads a DLL by name: only the system folder is searched.
    KeepDllSearchInSystemFolder();
    UniqueHandle mutex(CreateMutexW(nullptr, TRUE, identity::UpdaterMutex));
    if (GetLastError() == ERROR_ALREADY_EXISTS) return 0;

    // What an earlier run left half-fetched, and the Updater an earlier hand-off left.
    try {
        RemoveLeftoverTemporaries(InstallationLayout::Current());
    } catch (const std::exception&) {
        TraceSwallowedError(L"removing leftover temporaries");
    }
    const bool silent = IsSilentRun(GetCommandLineW());
    UpdaterHandOff handOff;
    Application& app = Application::Instance();
    // A window that cannot be made says why in the error box, and the run ends.
    const int started = Barrier(1, [&] {
        app.Initialize({identity::ApplicationClass, identity::UpdaterTitle, identity::FormClass});
        {
            Texts texts;
            TUpdateForm form(texts);
            form.SetMainForm(true);
            form.SetSilentRun(silent);
            const Application::CloseHandlerScope closing(app, [&form] { form.Close(); });
            form.Create();
            if (!silent) form.Show();
            app.Run();
            handOff = form.TakeUpdaterHandOff();
        }
        app.DestroyHandle();
        return 0;
    });
    if (started != 0) return started;
    // Released first, so the new Updater can take it.
    mutex.reset();
    if (!handOff) {
        // The Updater that handed off to this one has ended by now, as a rule.
        RemoveOldUpdater(GetAppDir());
        return 0;
    }
    try {
        handOff.Start();
    } catch (const TarvelError& error) {
        MessageBoxW(nullptr, error.Message().c_str(), L"Updater", MB_OK | MB_ICONSTOP);
        return 1;
    }
    return 0;
}
