// What every page of the options dialog starts from: the form that owns its
// components and the tab sheet they stand on. A base, so both exist before the
// page's component members are made.
#pragma once

#include "ui/Controls.h"

class OptionPage {
protected:
    OptionPage(Form& form, TabSheet& sheet) : form_(&form), sheet_(&sheet) {}

    Form* form_;
    TabSheet* sheet_;
};
