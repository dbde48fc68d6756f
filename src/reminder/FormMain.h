// The hidden main form of Tarvel: everything the program does happens in its
// handlers, on the main thread.
#pragma once

#include "Form.h"
#include "Settings.h"

extern TTarvelSettings CurrentSettings;

class TMainForm : public Form {
public:
    TMainForm();

    void FormCreate() override;
    void FormClose() override;
    void ActionStartUpExecute();
    void ActionExitExecute();
};
