#include "options/FormOption.h"

#include "foundation/Dates.h"
#include "foundation/FileSystem.h"
#include "foundation/LanguageFile.h"
#include "foundation/LogonEntry.h"
#include "foundation/Messages.h"
#include "foundation/MusicInfo.h"
#include "foundation/Paths.h"
#include "ui/Localize.h"
#include "ui/TextFit.h"

TOptionForm::TOptionForm(Texts& texts)
    : Form(L"OptionForm", FormDesc{.caption = L"Option",
                                   .clientWidth = 392,
                                   .clientHeight = 420,
                                   .font = {.name = L"Microsoft Sans Serif", .height = -12},
                                   .border = FormBorder::Single,
                                   .borderIcons = BorderIcon::SystemMenu,
                                   .position = FormPosition::ScreenCenter}),
      texts_(texts) {
    PageControl.OnChange = [this] { PageControlChange(); };
}

void TOptionForm::FormCreate() {
    ApplyLanguage(*this, LanguageFile(texts_.Language()));
    General.LayOutPeriodLines();
    ShortBreaks.LayOutLines();
    WorkingDay.LayOutLines();
    // The pages are laid out under one row of tabs: the rows longer captions take
    // make the dialog as much taller, so each page keeps its whole area. Counted once
    // the texts have widened the dialog as far as they need, which may save a row.
    FitToTexts(*this);
    SetClientSize(ClientWidth(), ClientHeight() + PageControl.ExtraRowsHeight());
    Music.RefillMusicList();
    ScreenSaver.FillScreenSavers();
    Music.MusicInfoList = LoadMusicInfo(texts_.Language());
    PageControl.SetActivePage(&General.Sheet);
    TTarvelSettings settings;
    LoadSettings(settings);
    texts_.Switch(settings.Language);
    FillPages(settings);
}

void TOptionForm::FormClose() {
    ScreenSaver.StopPreview();
    Music.MediaPlayer.Close();
}

void TOptionForm::FillPages(TTarvelSettings s) {
    filled_ = s;
    General.SERestPeriod.SetValue(s.RestPeriod);
    General.SEWorkPeriod.SetValue(s.WorkPeriod);
    // The machine's package decides whether an installation for every user starts
    // at logon: the box shows that and is no user's to change.
    const bool machineWide = IsMachineWideInstallation();
    General.CBAutoRun.SetChecked(machineWide ? MachineStartsAtLogon() : s.AutoRun);
    General.CBAutoRun.SetEnabled(!machineWide);
    General.CBAutoUpdate.SetChecked(s.AutoUpdate);
    General.CBInterrupt.SetChecked(s.CanInterrupt);
    General.CBAwayAsRest.SetChecked(s.AwayCountsAsRest);
    General.CBHoldForPresentations.SetChecked(s.HoldForPresentations);
    WorkingDay.CBKeepRecord.SetChecked(s.KeepRecord);
    General.SetAlertMethod(s.AlertMethod);

    ShortBreaks.SetBreaksOn(s.MicroBreaks);
    ShortBreaks.SEMicroInterval.SetValue(s.MicroInterval);
    ShortBreaks.SEMicroLength.SetValue(s.MicroLength);
    ShortBreaks.CBMicroSound.SetChecked(s.MicroSound);

    // What the file cannot mean shows as the defaults; OK then writes those.
    TTarvelSettings defaults;
    SetDefaultSettings(defaults);
    WorkingDay.CBHoldForMeetings.SetChecked(s.HoldForMeetings);
    WorkingDay.SetHoursOn(s.WorkHours);
    WorkingDay.SetDays(s.WorkDays, defaults.WorkDays);
    WorkingDay.TEWorkStart.SetMinute(
        ParseClockTime(s.WorkStart).value_or(ParseClockTime(defaults.WorkStart).value_or(0)));
    WorkingDay.TEWorkEnd.SetMinute(
        ParseClockTime(s.WorkEnd).value_or(ParseClockTime(defaults.WorkEnd).value_or(0)));

    ListBox& languages = Language.LBLanguage;
    languages.Clear();
    for (const auto& name : ListLanguages()) languages.AddItem(name);
    languages.SetItemIndex(languages.IndexOf(s.Language));

    if (s.PlayMethod == 0) Music.RBPlayMethod0.SetChecked(true);
    if (s.PlayMethod == 1) Music.RBPlayMethod1.SetChecked(true);
    if (s.SSMethod == 0) ScreenSaver.RBSSMethod0.SetChecked(true);
    if (s.SSMethod == 1) ScreenSaver.RBSSMethod1.SetChecked(true);

    if (const int music = Music.LBMusic.IndexOf(s.MusicFile); music >= 0)
        Music.LBMusic.SetItemIndex(music);
    ComboBox& savers = ScreenSaver.CBScreenSaver;
    if (const int saver = savers.IndexOf(ExtractFileName(s.ScreenSaver)); saver >= 0)
        savers.SetItemIndex(saver);
    ShowFixed(s);
}

void TOptionForm::ShowFixed(const TTarvelSettings& s) {
    struct Fixable {
        const wchar_t* key;
        std::vector<Control*> controls;
    };
    const auto fixed = [&](std::initializer_list<Fixable> keys) {
        std::vector<Control*> controls;
        for (const Fixable& key : keys)
            if (s.Fixed(key.key))
                controls.insert(controls.end(), key.controls.begin(), key.controls.end());
        return controls;
    };
    // clang-format off
    General.SetFixed(fixed({
        {L"WorkPeriod", {&General.SEWorkPeriod}},
        {L"RestPeriod", {&General.SERestPeriod}},
        {L"AlertMethod", {&General.RBAlertMethod0, &General.RBAlertMethod1,
                          &General.RBAlertMethod2, &General.RBAlertMethod3}},
        {L"CanInterrupt", {&General.CBInterrupt}},
        {L"AutoRun", {&General.CBAutoRun}},
        {L"AutoUpdate", {&General.CBAutoUpdate}},
        {L"AwayCountsAsRest", {&General.CBAwayAsRest}},
        {L"HoldForPresentations", {&General.CBHoldForPresentations}},
    }));
    ShortBreaks.SetFixed(fixed({
        {L"MicroBreaks", {&ShortBreaks.CBMicroBreaks}},
        {L"MicroInterval", {&ShortBreaks.SEMicroInterval}},
        {L"MicroLength", {&ShortBreaks.SEMicroLength}},
        {L"MicroSound", {&ShortBreaks.CBMicroSound}},
    }));
    WorkingDay.SetFixed(fixed({
        {L"HoldForMeetings", {&WorkingDay.CBHoldForMeetings}},
        {L"WorkHours", {&WorkingDay.CBWorkHours}},
        {L"WorkDays", {std::begin(WorkingDay.Days), std::end(WorkingDay.Days)}},
        {L"WorkStart", {&WorkingDay.TEWorkStart}},
        {L"WorkEnd", {&WorkingDay.TEWorkEnd}},
        {L"KeepRecord", {&WorkingDay.CBKeepRecord}},
    }));
    Language.SetFixed(fixed({{L"Language", {&Language.LBLanguage}}}));
    // clang-format on
}

TTarvelSettings TOptionForm::PagesSettings() const {
    TTarvelSettings s = filled_;
    // A number typed outside the range counts clamped, also when Enter came
    // before the field lost the focus.
    s.RestPeriod = General.SERestPeriod.Clamp(General.SERestPeriod.Value());
    s.WorkPeriod = General.SEWorkPeriod.Clamp(General.SEWorkPeriod.Value());
    if (!IsMachineWideInstallation()) s.AutoRun = General.CBAutoRun.Checked();
    s.AutoUpdate = General.CBAutoUpdate.Checked();
    s.CanInterrupt = General.CBInterrupt.Checked();
    s.AwayCountsAsRest = General.CBAwayAsRest.Checked();
    s.HoldForPresentations = General.CBHoldForPresentations.Checked();
    s.KeepRecord = WorkingDay.CBKeepRecord.Checked();
    s.AlertMethod = General.AlertMethod();
    s.MicroBreaks = ShortBreaks.CBMicroBreaks.Checked();
    s.MicroInterval = ShortBreaks.SEMicroInterval.Clamp(ShortBreaks.SEMicroInterval.Value());
    s.MicroLength = ShortBreaks.SEMicroLength.Clamp(ShortBreaks.SEMicroLength.Value());
    s.MicroSound = ShortBreaks.CBMicroSound.Checked();
    s.HoldForMeetings = WorkingDay.CBHoldForMeetings.Checked();
    s.WorkHours = WorkingDay.CBWorkHours.Checked();
    s.WorkDays = WorkingDay.DaysChecked();
    s.WorkStart = ClockTimeText(WorkingDay.TEWorkStart.Minute());
    s.WorkEnd = ClockTimeText(WorkingDay.TEWorkEnd.Minute());
    s.Language = Language.LBLanguage.SelectedText();
    s.PlayMethod = Music.RBPlayMethod0.Checked() ? 0 : 1;
    s.SSMethod = ScreenSaver.RBSSMethod0.Checked() ? 0 : 1;
    s.MusicFile = Music.LBMusic.SelectedText();
    s.ScreenSaver = ScreenSaver.SelectedScreenSaver();
    return s;
}

void TOptionForm::SavePages() {
    const TTarvelSettings settings = PagesSettings();
    SaveSettings(settings);
    WriteRunValue(settings.AutoRun);
}

void TOptionForm::ActionOKExecute() {
    // A failed save ends here: the error box shows and the dialog stays open.
    SavePages();
    Close();
}

void TOptionForm::ActionCancelExecute() { Close(); }

void TOptionForm::ActionRestoreDefaultExecute() {
    if (MessageBoxW(Handle(), texts_.Msg().RestoreDefault.c_str(), texts_.Msg().Alert.c_str(),
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    TTarvelSettings defaults;
    SetDefaultSettings(defaults);
    KeepFixedRows(filled_, defaults);
    // The messages follow the default language at once, even if Cancel follows.
    texts_.Switch(defaults.Language);
    FillPages(defaults);
    Music.ActionSelectMusic.Execute();
}

void TOptionForm::PageControlChange() { Music.PageControlChange(PageControl.ActivePage()); }

void ShowOptionForm(Texts& texts, MediaPlayer*& player) {
    TOptionForm dialog(texts);
    struct ClearSlot {
        MediaPlayer*& slot;
        ~ClearSlot() { slot = nullptr; }
    } clear{player};
    player = &dialog.Music.MediaPlayer.Player();
    dialog.ShowModal();
}
