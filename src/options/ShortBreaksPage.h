// The Short breaks page of the options dialog: whether they come, how often and
// how long, the sound at their end, and a word on why they help. The lines that
// shape the breaks are greyed while the breaks are off.
#pragma once

#include "options/OptionPage.h"
#include "ui/Controls.h"

class ShortBreaksPage : public OptionPage {
public:
    ShortBreaksPage(Form& form, PageControl& pages, const wchar_t* sheetName,
                    const wchar_t* caption);

    // One component a line, as in the component table. The lines below the switch
    // stand where its caption starts, as the controls it governs.
    // clang-format off
    CheckBox CBMicroBreaks{form_, L"CBMicroBreaks",
                           {.parent = sheet_, .left = 16, .top = 12, .width = 352, .height = 17,
                            .text = L"Take short breaks to rest the eyes.", .flags = Flag::Checked,
                            .tabOrder = 0}};
    Label LMicroIntervalPrefix{form_, L"LMicroIntervalPrefix",
                               {.parent = sheet_, .left = 34, .top = 44, .text = L"Every"}};
    SpinEdit SEMicroInterval{form_, L"SEMicroInterval",
                             {.parent = sheet_, .top = 39, .width = 50, .height = 21, .tabOrder = 1},
                             1, 1440, 20};
    Label LMicroIntervalSuffix{form_, L"LMicroIntervalSuffix",
                               {.parent = sheet_, .top = 44, .text = L"minutes of work,"}};
    Label LMicroLengthPrefix{form_, L"LMicroLengthPrefix",
                             {.parent = sheet_, .left = 34, .top = 74, .text = L"look into the distance for"}};
    SpinEdit SEMicroLength{form_, L"SEMicroLength",
                           {.parent = sheet_, .top = 69, .width = 50, .height = 21, .tabOrder = 2},
                           5, 600, 20};
    Label LMicroLengthSuffix{form_, L"LMicroLengthSuffix",
                             {.parent = sheet_, .top = 74, .text = L"seconds."}};
    CheckBox CBMicroSound{form_, L"CBMicroSound",
                          {.parent = sheet_, .left = 34, .top = 104, .width = 334, .height = 17,
                           .text = L"Play a sound when a short break is over.", .tabOrder = 3}};
    Label LMicroRule{form_, L"LMicroRule",
                     {.parent = sheet_, .left = 16, .top = 142, .width = 352,
                      .text = L"Eye doctors advise the 20-20-20 rule: every 20 minutes, look at something "
                              L"20\u00A0feet (6\u00A0m) away for 20 seconds. A short break dims the screen and never "
                              L"takes the keyboard: it waits while you type, and a click ends it.",
                      .flags = Flag::WordWrap}};
    Label LBreaksPolicy{form_, L"LBreaksPolicy",
                        {.parent = sheet_, .left = 16, .top = 300, .text = L"Greyed settings are set by your organisation.", .flags = Flag::Hidden}};
    // clang-format on

    // Each field after its prefix, each suffix after its field (LayOutFieldLine).
    void LayOutLines();
    // Checks the switch or clears it, the lines it governs following.
    void SetBreaksOn(bool on);

private:
    void EnableBreakLines();
    void FixedChanged() override { EnableBreakLines(); }
};
