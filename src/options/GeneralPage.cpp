#include "options/GeneralPage.h"

namespace {
void LayOutLine(Label& prefix, SpinEdit& field, Label& suffix) {
    prefix.SetLeft(20);
    field.SetLeft(prefix.Left() + prefix.Width() + 3);
    suffix.SetLeft(field.Left() + field.Width() + 3);
}
}  // namespace

void GeneralPage::LayOutPeriodLines() {
    LayOutLine(LWorkPeriodPrefix, SEWorkPeriod, LWorkPeriodSuffix);
    LayOutLine(LRestPeriodPrefix, SERestPeriod, LRestPeriodSuffix);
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
