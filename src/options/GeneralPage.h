// The General page of the options dialog: the two periods, the alert method and
// the five switches.
#pragma once

#include "options/OptionPage.h"
#include "ui/Controls.h"

class GeneralPage : public OptionPage {
public:
    GeneralPage(Form& form, PageControl& pages, const wchar_t* sheetName, const wchar_t* caption)
        : OptionPage(form, pages, sheetName, caption) {
        policyNote_ = &LGeneralPolicy;
    }

    // One component a line, as in the component table.
    // clang-format off
    Label LWorkPeriodPrefix{form_, L"LWorkPeriodPrefix",
                            {.parent = sheet_, .left = 20, .top = 12, .text = L"Alert me to have a rest in"}};
    SpinEdit SEWorkPeriod{form_, L"SEWorkPeriod",
                          {.parent = sheet_, .top = 7, .width = 50, .height = 21, .tabOrder = 0}, 1, 1440, 50};
    Label LWorkPeriodSuffix{form_, L"LWorkPeriodSuffix", {.parent = sheet_, .top = 12, .text = L"minutes."}};
    Label LRestPeriodPrefix{form_, L"LRestPeriodPrefix",
                            {.parent = sheet_, .left = 20, .top = 44, .text = L"Rest for at least"}};
    SpinEdit SERestPeriod{form_, L"SERestPeriod",
                          {.parent = sheet_, .top = 39, .width = 50, .height = 21, .tabOrder = 1}, 1, 1440, 10};
    Label LRestPeriodSuffix{form_, L"LRestPeriodSuffix", {.parent = sheet_, .top = 44, .text = L"minutes."}};
    // Only the frame: the buttons inside are the page's own children, one group.
    RadioGroup RGAlertMethod{form_, L"RGAlertMethod",
                             {.parent = sheet_, .left = 16, .top = 75, .width = 352, .height = 130,
                              .text = L"How to alert?", .tabOrder = 8}};
    RadioButton RBAlertMethod0{form_, L"RBAlertMethod0",
                               {.parent = sheet_, .left = 32, .top = 97, .width = 320, .height = 17,
                                .text = L"Turn off monitor.", .tabOrder = 2}};
    RadioButton RBAlertMethod1{form_, L"RBAlertMethod1",
                               {.parent = sheet_, .left = 32, .top = 122, .width = 320, .height = 17,
                                .text = L"Play music.", .flags = Flag::Checked, .tabOrder = 3}};
    RadioButton RBAlertMethod2{form_, L"RBAlertMethod2",
                               {.parent = sheet_, .left = 32, .top = 147, .width = 320, .height = 17,
                                .text = L"Turn off monitor and play music.", .tabOrder = 4}};
    RadioButton RBAlertMethod3{form_, L"RBAlertMethod3",
                               {.parent = sheet_, .left = 32, .top = 172, .width = 320, .height = 17,
                                .text = L"Invoke screen saver.", .tabOrder = 5}};
    CheckBox CBInterrupt{form_, L"CBInterrupt",
                         {.parent = sheet_, .left = 16, .top = 218, .width = 352, .height = 17,
                          .text = L"Enable pressing F4 to interrupt rest.", .tabOrder = 6}};
    CheckBox CBAutoRun{form_, L"CBAutoRun",
                       {.parent = sheet_, .left = 16, .top = 243, .width = 352, .height = 17,
                        .text = L"Auto start on system boots.", .tabOrder = 7}};
    CheckBox CBAutoUpdate{form_, L"CBAutoUpdate",
                          {.parent = sheet_, .left = 16, .top = 268, .width = 352, .height = 17,
                           .text = L"Check for update automatically.", .tabOrder = 9}};
    CheckBox CBAwayAsRest{form_, L"CBAwayAsRest",
                          {.parent = sheet_, .left = 16, .top = 293, .width = 360, .height = 17,
                           .text = L"Count time away as a rest.", .tabOrder = 10}};
    CheckBox CBHoldForPresentations{form_, L"CBHoldForPresentations",
                                    {.parent = sheet_, .left = 16, .top = 318, .width = 360, .height = 17,
                                     .text = L"Wait for presentations and full-screen programs.",
                                     .tabOrder = 11}};
    // The switches stand 25 apart, so that the policy's note fits under them.
    Label LGeneralPolicy{form_, L"LGeneralPolicy",
                         {.parent = sheet_, .left = 16, .top = 343, .text = L"Greyed settings are set by your organisation.", .flags = Flag::Hidden}};
    // clang-format on

    // Each field after its prefix, each suffix after its field (LayOutFieldLine).
    void LayOutPeriodLines();
    // The alert method the buttons show: 0..3, the first checked one.
    int AlertMethod() const;
    // Checks button n for n in 0..3; any other value leaves the buttons as they are.
    void SetAlertMethod(int method);
};
