// The options dialog: four pages on a page control and a bar with Default, OK
// and Cancel. It reads its own copy of the settings from the settings file when
// it is made and writes the file only on OK; the program's settings in memory
// are never touched.
#pragma once

#include "foundation/Messages.h"
#include "foundation/Settings.h"
#include "options/GeneralPage.h"
#include "options/MusicPage.h"
#include "options/OptionPage.h"
#include "options/ScreenSaverPage.h"
#include "ui/Action.h"
#include "ui/Controls.h"

class LanguagePage : OptionPage {
public:
    LanguagePage(Form& form, TabSheet& sheet) : OptionPage(form, sheet) {}

    ListBox LBLanguage{form_, L"LBLanguage",
                       {.parent = sheet_, .left = 16, .top = 10, .width = 352, .height = 280,
                        .flags = Flag::Sorted, .itemHeight = 16}};
};

class TOptionForm : public Form {
public:
    // The program's texts: reading the settings, Default and a music deletion switch them.
    explicit TOptionForm(Texts& texts);

private:
    Texts& texts_;  // before the pages, which keep it too

public:
    ::PageControl PageControl{this, L"PageControl",
                              {.tabOrder = 0, .align = Align::Client,
                               .font = {.name = L"Microsoft Sans Serif", .height = -13}}};
    TabSheet TabSheet0{this, L"TabSheet0", {.parent = &PageControl, .text = L"General"}};
    TabSheet TabSheet1{this, L"TabSheet1", {.parent = &PageControl, .text = L"Music"}};
    TabSheet TabSheet2{this, L"TabSheet2", {.parent = &PageControl, .text = L"Screen saver"}};
    TabSheet TabSheet3{this, L"TabSheet3", {.parent = &PageControl, .text = L"Language"}};
    GeneralPage General{*this, TabSheet0};
    MusicPage Music{*this, TabSheet1, texts_};
    ScreenSaverPage ScreenSaver{*this, TabSheet2};
    LanguagePage Language{*this, TabSheet3};
    ::Panel Panel{this, L"Panel", {.height = 32, .tabOrder = 1, .align = Align::Bottom}};
    Button BDefault{this, L"BDefault",
                    {.parent = &Panel, .left = 16, .top = 4, .width = 75, .height = 25, .tabOrder = 2},
                    &ActionRestoreDefault};
    Button BOK{this, L"BOK",
               {.parent = &Panel, .left = 220, .top = 4, .width = 75, .height = 25, .flags = Flag::Default,
                .tabOrder = 0},
               &ActionOK};
    Button BCancel{this, L"BCancel",
                   {.parent = &Panel, .left = 300, .top = 4, .width = 75, .height = 25, .flags = Flag::Cancel,
                    .tabOrder = 1},
                   &ActionCancel};
    ::ActionList ActionList{this, L"ActionList"};
    Action ActionRestoreDefault{this, L"ActionRestoreDefault", L"De&fault",
                                [this] { ActionRestoreDefaultExecute(); }};
    Action ActionOK{this, L"ActionOK", L"&OK", [this] { ActionOKExecute(); }};
    Action ActionCancel{this, L"ActionCancel", L"&Cancel", [this] { ActionCancelExecute(); }};

    void FormCreate() override;
    void FormClose() override;
    void ActionOKExecute();
    void ActionCancelExecute();
    void ActionRestoreDefaultExecute();
    void PageControlChange();
    // Sets every control from the record (starts nothing: no music, no preview).
    void FillPages(TTarvelSettings settings);
    // A fresh record from the controls, written to the settings file.
    void SavePages();
    // The record SavePages writes.
    TTarvelSettings PagesSettings() const;
    void StopPreview() { ScreenSaver.StopPreview(); }
};

// Makes the dialog, shows it modally and frees it. While it is open, `player`
// points at its music player (the alert closes it before playing), and is
// cleared before the dialog goes.
void ShowOptionForm(Texts& texts, MediaPlayer*& player);
