// The Working hours page of the options dialog: whether a call holds the rest, the
// days and hours the reminder works in, and whether it keeps a record of the rests. The days and the hours are greyed
// while the working hours are off; one day at least stays checked.
#pragma once

#include <optional>
#include <string>

#include "options/OptionPage.h"
#include "ui/Controls.h"

class WorkingDayPage : public OptionPage {
public:
    WorkingDayPage(Form& form, PageControl& pages, const wchar_t* sheetName,
                   const wchar_t* caption);

    // One component a line, as in the component table. The days, the hours and
    // the note stand where the switch's caption starts, as what it governs.
    // clang-format off
    CheckBox CBHoldForMeetings{form_, L"CBHoldForMeetings",
                               {.parent = sheet_, .left = 16, .top = 12, .width = 352, .height = 17,
                                .text = L"Hold the rest during calls (camera or microphone in use).",
                                .flags = Flag::Checked, .tabOrder = 0}};
    CheckBox CBWorkHours{form_, L"CBWorkHours",
                         {.parent = sheet_, .left = 16, .top = 44, .width = 352, .height = 17,
                          .text = L"Remind me only during my working hours:", .tabOrder = 1}};
    CheckBox CBWorkDay1{form_, L"CBWorkDay1",
                        {.parent = sheet_, .left = 34, .top = 72, .width = 48, .height = 17, .text = L"Mon",
                         .tabOrder = 2}};
    CheckBox CBWorkDay2{form_, L"CBWorkDay2",
                        {.parent = sheet_, .left = 83, .top = 72, .width = 48, .height = 17, .text = L"Tue",
                         .tabOrder = 3}};
    CheckBox CBWorkDay3{form_, L"CBWorkDay3",
                        {.parent = sheet_, .left = 132, .top = 72, .width = 48, .height = 17, .text = L"Wed",
                         .tabOrder = 4}};
    CheckBox CBWorkDay4{form_, L"CBWorkDay4",
                        {.parent = sheet_, .left = 181, .top = 72, .width = 48, .height = 17, .text = L"Thu",
                         .tabOrder = 5}};
    CheckBox CBWorkDay5{form_, L"CBWorkDay5",
                        {.parent = sheet_, .left = 230, .top = 72, .width = 48, .height = 17, .text = L"Fri",
                         .tabOrder = 6}};
    CheckBox CBWorkDay6{form_, L"CBWorkDay6",
                        {.parent = sheet_, .left = 279, .top = 72, .width = 48, .height = 17, .text = L"Sat",
                         .tabOrder = 7}};
    CheckBox CBWorkDay7{form_, L"CBWorkDay7",
                        {.parent = sheet_, .left = 328, .top = 72, .width = 48, .height = 17, .text = L"Sun",
                         .tabOrder = 8}};
    Label LWorkStart{form_, L"LWorkStart", {.parent = sheet_, .left = 34, .top = 106, .text = L"from"}};
    TimeEdit TEWorkStart{form_, L"TEWorkStart",
                         {.parent = sheet_, .top = 101, .width = 60, .height = 21, .tabOrder = 9}, 8 * 60};
    Label LWorkEnd{form_, L"LWorkEnd", {.parent = sheet_, .top = 106, .text = L"to"}};
    TimeEdit TEWorkEnd{form_, L"TEWorkEnd",
                       {.parent = sheet_, .top = 101, .width = 60, .height = 21, .tabOrder = 10}, 18 * 60};
    Label LWorkHoursNote{form_, L"LWorkHoursNote",
                         {.parent = sheet_, .left = 16, .top = 142, .width = 352,
                          .text = L"Outside these hours Tarvel counts nothing and shows nothing. An end "
                                  L"before the start runs past midnight; equal times mean all day. The "
                                  L"tray menu's Pause stops the reminder for a while.",
                          .flags = Flag::WordWrap}};
    // The record of the day's rests, below what the day holds.
    CheckBox CBKeepRecord{form_, L"CBKeepRecord",
                          {.parent = sheet_, .left = 16, .top = 250, .width = 352, .height = 17,
                           .text = L"Keep a record of rests.", .flags = Flag::Checked,
                           .tabOrder = 11}};
    Label LHoursPolicy{form_, L"LHoursPolicy",
                       {.parent = sheet_, .left = 16, .top = 300, .text = L"Greyed settings are set by your organisation.", .flags = Flag::Hidden}};
    // clang-format on

    // Monday first, as the bits of the days' setting (Monday 1, ... Sunday 64).
    CheckBox* const Days[7] = {&CBWorkDay1, &CBWorkDay2, &CBWorkDay3, &CBWorkDay4,
                               &CBWorkDay5, &CBWorkDay6, &CBWorkDay7};

    // The hours' line: each time after its label, "to" after the start.
    void LayOutLines();
    // Checks the switch or clears it, the days and hours following.
    void SetHoursOn(bool on);
    // The days' bits; a value outside 1..127 shows `fallback`.
    void SetDays(int days, int fallback);
    int DaysChecked() const;

private:
    void EnableHoursLines();
    void FixedChanged() override { EnableHoursLines(); }
    void DayClicked(CheckBox& day);
};
