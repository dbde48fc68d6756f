// Tarvel's entry: one instance per logon, a hidden application window and a
// hidden main form, then the message loop.
#include <windows.h>

#include "Application.h"
#include "FormAbout.h"
#include "FormMain.h"
#include "FormOption.h"
#include "Handles.h"
#include "Identity.h"
#include "Messages.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    UniqueHandle mutex(CreateMutexW(nullptr, TRUE, identity::TarvelMutex));
    if (GetLastError() == ERROR_ALREADY_EXISTS) return 0;

    Application& app = Application::Instance();
    app.Initialize(identity::TarvelTitle);
    {
        Texts texts;
        TMainForm mainForm(texts);
        mainForm.SetMainForm(true);
        app.SetCloseHandler([&mainForm] { mainForm.Close(); });
        mainForm.ShowOptionDialog = [&mainForm, &texts] { ShowOptionForm(texts, mainForm.OptionDialogPlayer); };
        mainForm.ShowAboutDialog = [&texts] { ShowAboutForm(texts); };
        mainForm.Create();
        app.Run();
        app.SetCloseHandler(nullptr);
    }
    app.DestroyHandle();
    return 0;
}
