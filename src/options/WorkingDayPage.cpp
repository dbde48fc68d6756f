#include "options/WorkingDayPage.h"

WorkingDayPage::WorkingDayPage(Form& form, PageControl& pages, const wchar_t* sheetName,
                               const wchar_t* caption)
    : OptionPage(form, pages, sheetName, caption) {
    policyNote_ = &LHoursPolicy;
    CBWorkHours.OnClick = [this] { EnableHoursLines(); };
    for (CheckBox* day : Days) day->OnClick = [this, day] { DayClicked(*day); };
}

void WorkingDayPage::LayOutLines() {
    LayOutFieldLine(LWorkStart, TEWorkStart, LWorkEnd, LWorkStart.Left());
    TEWorkEnd.SetLeft(LWorkEnd.Left() + LWorkEnd.Width() + 3);
}

void WorkingDayPage::SetHoursOn(bool on) {
    CBWorkHours.SetChecked(on);
    EnableHoursLines();
}

void WorkingDayPage::SetDays(int days, int fallback) {
    if (days < 1 || days > 127) days = fallback;
    for (int i = 0; i < 7; ++i) Days[i]->SetChecked((days & (1 << i)) != 0);
}

int WorkingDayPage::DaysChecked() const {
    int days = 0;
    for (int i = 0; i < 7; ++i)
        if (Days[i]->Checked()) days |= 1 << i;
    return days;
}

void WorkingDayPage::EnableHoursLines() {
    const bool on = CBWorkHours.Checked();
    for (CheckBox* day : Days) day->SetEnabled(on && !IsFixed(*day));
    Control* lines[] = {&LWorkStart, &TEWorkStart, &LWorkEnd, &TEWorkEnd};
    for (Control* control : lines) control->SetEnabled(on && !IsFixed(*control));
}

void WorkingDayPage::DayClicked(CheckBox& day) {
    // Hours on no day would be no hours at all: the last day stays, as a radio
    // button does, and the user checks another before clearing it.
    if (DaysChecked() == 0) day.SetChecked(true);
}
