#include "FormMain.h"

#include "Application.h"
#include "Errors.h"

TTarvelSettings CurrentSettings;

TMainForm::TMainForm() : Form(L"MainForm", L"Tarvel 3") {}

void TMainForm::FormCreate() { ActionStartUpExecute(); }

void TMainForm::FormClose() {
    // A settings file that cannot be written is reported, and the close goes on.
    Application::Instance().Guard([] { SaveSettings(CurrentSettings); });
}

void TMainForm::ActionStartUpExecute() { LoadSettings(CurrentSettings); }

void TMainForm::ActionExitExecute() { Close(); }
