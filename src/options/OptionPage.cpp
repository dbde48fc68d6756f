#include "options/OptionPage.h"

void OptionPage::SetFixed(std::vector<Control*> controls) {
    for (Control* control : fixed_) control->SetEnabled(true);
    fixed_ = std::move(controls);
    for (Control* control : fixed_) control->SetEnabled(false);
    if (policyNote_) policyNote_->SetVisible(!fixed_.empty());
    FixedChanged();
}

void LayOutFieldLine(Label& prefix, Control& field, Label& suffix, int left) {
    prefix.SetLeft(left);
    field.SetLeft(prefix.Left() + prefix.Width() + 3);
    suffix.SetLeft(field.Left() + field.Width() + 3);
}
