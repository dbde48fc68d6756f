// Tarvel's entry: one instance per logon, a hidden application window and a
// hidden main form, then the message loop.
#include <windows.h>

#include "about/FormAbout.h"
#include "base/Barrier.h"
#include "base/Handles.h"
#include "base/LazyImport.h"
#include "foundation/Identity.h"
#include "foundation/Messages.h"
#include "foundation/PerUserCopy.h"
#include "options/FormOption.h"
#include "reminder/FormMain.h"
#include "statistics/FormStatistics.h"
#include "ui/Application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Before anything loads a DLL by name: only the system folder is searched.
    KeepDllSearchInSystemFolder();
    UniqueHandle mutex(CreateMutexW(nullptr, TRUE, identity::TarvelMutex));
    if (GetLastError() == ERROR_ALREADY_EXISTS) return 0;

    // Before the settings are read: a machine-wide Tarvel takes over a per-user one.
    AdoptPerUserCopy(PerUserInstallationDir(HKEY_CURRENT_USER, PerUserUninstallKey));

    Application& app = Application::Instance();
    // A program whose windows cannot be made says why in the error box and ends.
    return Barrier(1, [&] {
        app.Initialize({identity::ApplicationClass, identity::TarvelTitle, identity::FormClass});
        {
            Texts texts;
            TMainForm mainForm(texts);
            mainForm.SetMainForm(true);
            const Application::CloseHandlerScope closing(app, [&mainForm] { mainForm.Close(); });
            mainForm.ShowOptionDialog = [&mainForm, &texts] {
                ShowOptionForm(texts, mainForm.OptionDialogPlayer);
            };
            mainForm.ShowAboutDialog = [&texts] { ShowAboutForm(texts); };
            mainForm.ShowStatisticsDialog = [&mainForm, &texts] {
                ShowStatisticsForm(texts, mainForm.Journal.FileName(), mainForm.RecordProblem());
            };
            mainForm.Create();
            app.Run();
        }
        app.DestroyHandle();
        return 0;
    });
}
