#include "options/ShortBreaksPage.h"

ShortBreaksPage::ShortBreaksPage(Form& form, PageControl& pages, const wchar_t* sheetName,
                                 const wchar_t* caption)
    : OptionPage(form, pages, sheetName, caption) {
    policyNote_ = &LBreaksPolicy;
    CBMicroBreaks.OnClick = [this] { EnableBreakLines(); };
}

void ShortBreaksPage::LayOutLines() {
    const int left = LMicroIntervalPrefix.Left();
    LayOutFieldLine(LMicroIntervalPrefix, SEMicroInterval, LMicroIntervalSuffix, left);
    LayOutFieldLine(LMicroLengthPrefix, SEMicroLength, LMicroLengthSuffix, left);
}

void ShortBreaksPage::SetBreaksOn(bool on) {
    CBMicroBreaks.SetChecked(on);
    EnableBreakLines();
}

void ShortBreaksPage::EnableBreakLines() {
    const bool on = CBMicroBreaks.Checked();
    Control* lines[] = {&LMicroIntervalPrefix, &SEMicroInterval, &LMicroIntervalSuffix,
                        &LMicroLengthPrefix,   &SEMicroLength,   &LMicroLengthSuffix,
                        &CBMicroSound};
    for (Control* control : lines) control->SetEnabled(on && !IsFixed(*control));
}
