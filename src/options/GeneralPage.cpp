#include "options/GeneralPage.h"

void GeneralPage::LayOutPeriodLines() {
    LayOutFieldLine(LWorkPeriodPrefix, SEWorkPeriod, LWorkPeriodSuffix);
    LayOutFieldLine(LRestPeriodPrefix, SERestPeriod, LRestPeriodSuffix);
}

int GeneralPage::AlertMethod() const {
    if (RBAlertMethod0.Checked()) return 0;
    if (RBAlertMethod1.Checked()) return 1;
    if (RBAlertMethod2.Checked()) return 2;
    return 3;
}

void GeneralPage::SetAlertMethod(int method) {
    RadioButton* buttons[] = {&RBAlertMethod0, &RBAlertMethod1, &RBAlertMethod2, &RBAlertMethod3};
    if (method >= 0 && method < 4) buttons[method]->SetChecked(true);
}
