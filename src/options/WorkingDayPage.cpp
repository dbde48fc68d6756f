#include "options/WorkingDayPage.h"

#include <cwchar>

WorkingDayPage::WorkingDayPage(Form& form, PageControl& pages, const wchar_t* sheetName,
                               const wchar_t* caption)
    : OptionPage(form, pages, sheetName, caption) {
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
    for (CheckBox* day : Days) day->SetEnabled(on);
    Control* lines[] = {&LWorkStart, &TEWorkStart, &LWorkEnd, &TEWorkEnd};
    for (Control* control : lines) control->SetEnabled(on);
}

void WorkingDayPage::DayClicked(CheckBox& day) {
    // Hours on no day would be no hours at all: the last day stays, as a radio
    // button does, and the user checks another before clearing it.
    if (DaysChecked() == 0) day.SetChecked(true);
}

std::optional<int> ClockMinute(const std::wstring& text) {
    const auto digit = [&](size_t i) { return text[i] >= L'0' && text[i] <= L'9'; };
    if (text.size() != 5 || text[2] != L':' || !digit(0) || !digit(1) || !digit(3) || !digit(4))
        return std::nullopt;
    const int hours = (text[0] - L'0') * 10 + (text[1] - L'0');
    const int minutes = (text[3] - L'0') * 10 + (text[4] - L'0');
    if (hours > 23 || minutes > 59) return std::nullopt;
    return hours * 60 + minutes;
}

std::wstring ClockText(int minute) {
    wchar_t text[8];
    swprintf(text, std::size(text), L"%02d:%02d", minute / 60 % 24, minute % 60);
    return text;
}
