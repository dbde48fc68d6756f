// The options dialog: its pages on a page control (their tabs wrap to more rows
// when their captions need them) and a bar with Default, OK and Cancel. It reads its own copy of
// the settings from the settings file when it is made and writes the file only on OK; the program's
// settings in memory are never touched.
#pragma once

#include "foundation/Messages.h"
#include "foundation/Settings.h"
#include "options/GeneralPage.h"
#include "options/MusicPage.h"
#include "options/OptionPage.h"
#include "options/ScreenSaverPage.h"
#include "options/ShortBreaksPage.h"
#include "options/WorkingDayPage.h"
#include "ui/Action.h"
#include "ui/Controls.h"

class LanguagePage : public OptionPage {
public:
    LanguagePage(Form& form, PageControl& pages, const wchar_t* sheetName, const wchar_t* caption)
        : OptionPage(form, pages, sheetName, caption) {
        policyNote_ = &LLanguagePolicy;
    }

    // One component a line, as in the component table.
    // clang-format off
    ListBox LBLanguage{form_, L"LBLanguage",
                       {.parent = sheet_, .left = 16, .top = 10, .width = 352, .height = 280,
                        .flags = Flag::Sorted, .itemHeight = 16}};
    Label LLanguagePolicy{form_, L"LLanguagePolicy",
                          {.parent = sheet_, .left = 16, .top = 300, .text = L"Greyed settings are set by your organisation.", .flags = Flag::Hidden}};
    // clang-format on
};

class TOptionForm : public Form {
public:
    // The program's texts: reading the settings, Default and a music deletion switch them.
    explicit TOptionForm(Texts& texts);

private:
    Texts& texts_;            // before the pages, which keep it too
    TTarvelSettings filled_;  // the record FillPages showed last

public:
    // One component a line, as in the component table.
    // clang-format off
    ::PageControl PageControl{this, L"PageControl",
                              {.tabOrder = 0, .align = Align::Client,
                               .font = {.name = L"Microsoft Sans Serif", .height = -13}}};
    // The pages in the order of their tabs, each with its sheet's name and caption.
    // A new page is one more line here, with the next name (TabSheet6, ...).
    GeneralPage General{*this, PageControl, L"TabSheet0", L"General"};
    MusicPage Music{*this, PageControl, L"TabSheet1", L"Music", texts_};
    ScreenSaverPage ScreenSaver{*this, PageControl, L"TabSheet2", L"Screen saver"};
    LanguagePage Language{*this, PageControl, L"TabSheet3", L"Language"};
    ShortBreaksPage ShortBreaks{*this, PageControl, L"TabSheet4", L"Short breaks"};
    WorkingDayPage WorkingDay{*this, PageControl, L"TabSheet5", L"Working hours"};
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
    // clang-format on

    void FormCreate() override;
    void FormClose() override;
    void ActionOKExecute();
    void ActionCancelExecute();
    void ActionRestoreDefaultExecute();
    void PageControlChange();
    // Sets every control from the record (starts nothing: no music, no preview).
    void FillPages(TTarvelSettings settings);
    // Disables each control of a key the record says a policy fixed.
    void ShowFixed(const TTarvelSettings& settings);
    // The record from the controls, written to the settings file.
    void SavePages();
    // The record SavePages writes: the one last filled in, with what the pages show.
    // A setting no page shows keeps its value.
    TTarvelSettings PagesSettings() const;
    void StopPreview() { ScreenSaver.StopPreview(); }
};

// Makes the dialog, shows it modally and frees it. While it is open, `player`
// points at its music player (the alert closes it before playing), and is
// cleared before the dialog goes.
void ShowOptionForm(Texts& texts, MediaPlayer*& player);
