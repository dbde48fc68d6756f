#include "reminder/FormMain.h"

#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <exception>

#include "base/ApplicationWindow.h"
#include "base/Errors.h"
#include "foundation/Dates.h"
#include "foundation/FileSystem.h"
#include "foundation/Identity.h"
#include "foundation/IniFile.h"
#include "foundation/LanguageFile.h"
#include "foundation/Locations.h"
#include "foundation/LogonEntry.h"
#include "foundation/Messages.h"
#include "foundation/Paths.h"
#include "foundation/ProgramState.h"
#include "foundation/RandomPick.h"
#include "foundation/Shell.h"
#include "reminder/TrayHint.h"
#include "reminder/TrayTexts.h"
#include "reminder/UpdateCheck.h"
#include "ui/Application.h"
#include "ui/Localize.h"

TMainForm::TMainForm(Texts& texts) : Form(L"MainForm", identity::MainFormCaption), texts_(texts) {
    SetFont(Font{L"MS Sans Serif", -11});
    SetClientSize(115, 30);
    KeyboardHook.OnKeyAction = [this](const KeyAction&) { KeyboardHookKeyAction(); };
    MouseHook.OnMouseClick = [this](const MouseClick&) { MouseHookMouseClick(); };
    MouseHook.OnMouseMove = [this](int, int) { MouseHookMouseMove(); };
    TrayIcon.SetIcons(ImageList.CopyIcons());
    TrayIcon.SetCycleInterval(1000);
    TrayIcon.SetIconIndex(7);
    TrayIcon.OnClick = [this] { TrayIconClick(); };
    TrayIcon.OnDblClick = [this] { TrayIconDblClick(); };
    TrayIcon.OnRightClick = [this](POINT at) { TrayIconRightClick(at); };
    TrayIcon.OnMouseMove = [this] { TrayIconMouseMove(); };
    ShortBreakVeil.OnClick = [this] { ShortBreakVeilClick(); };
    PopupPostpone.SetVisible(false);
    PopupSkipShortBreak.SetVisible(false);
    PopupResume.SetVisible(false);
}

TMainForm::~TMainForm() {
    MouseHook.Deactivate();
    KeyboardHook.Deactivate();
    TrayIcon.SetIconVisible(false);
}

// ---- Start and close -------------------------------------------------------------------

void TMainForm::FormCreate() {
    TrayIcon.SetIconVisible(true);
    TrayIcon.SetCycleIcons(true);
    // The icon answers once start-up is done: a box below waits in a nested loop.
    TrayIcon.SetEnabled(false);
    RegisterInterruptHotKey();
    session_.Register(Handle());
    if (Presence.sleptMs) sleptBefore_ = Presence.sleptMs();
    // Owned by the hidden application window: no taskbar button for it.
    ShortBreakVeil.SetOwner(GetApplicationWindow());
    OptionFormShowing = false;
    AboutFormShowing = false;
    StatisticsFormShowing = false;
    MouseHook.Activate();
    KeyboardHook.Activate();
    ActionStartUp.Execute();
    // A pause outlives the program: one that still runs holds the cycle from the start.
    Paused.emplace(ProgramState::Current(), UtcNow());
    UpdateQuiet();
    MediaPlayer.SetNotify(true);
    // The automatic check follows the user's "Check for update automatically." too.
    // An installation for the whole machine is updated by its administrators.
    TimerCheck.SetEnabled(
        !IsMachineWideInstallation() &&
        AutomaticCheckDue(settings_.AutoUpdate, NowAsDateTime(), settings_.LastUpdate));
    // Counting starts now: ticks that fell due while a start-up box was open are dropped.
    WorkTimer.SetEnabled(true);
    TrayIcon.SetEnabled(true);
}

void TMainForm::FormClose() {
    // The program is ending: from here on nothing may start a rest, a dialog or the
    // Updater, also not while the error box below waits in its nested loop.
    WorkTimer.SetEnabled(false);
    RestTimer.SetEnabled(false);
    TimerCheck.SetEnabled(false);
    TrayIcon.SetEnabled(false);
    Cycle.Stop();                             // F4 does nothing
    Journal.HeldTick(RestCycle::Hold::None);  // a rest held until now: how long
    CarryOut(Micro.SettingsChanged({}));      // a veil that shows goes
    MouseHook.Deactivate();
    KeyboardHook.Deactivate();
    session_.Unregister();
    // A settings file that cannot be written is reported; the program still ends.
    Application::Instance().Guard([this] {
        SaveSettings(settings_);
        WriteRunValue(settings_.AutoRun);
    });
    TrayIcon.SetIconVisible(false);
    UnregisterInterruptHotKey();
}

LRESULT TMainForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOTKEY) {
        WMHotKey();
        return 0;
    }
    if (message == WM_WTSSESSION_CHANGE) {
        WMWtsSessionChange(wParam);
        return 0;
    }
    // Group Policy announces new policies so; other windows may want the message too.
    if (message == WM_SETTINGCHANGE && IsPolicyChange(lParam)) PolicyChanged();
    return Form::HandleMessage(message, wParam, lParam);
}

// ---- The work and rest cycle ---------------------------------------------------------------

RestCycle::Periods TMainForm::PeriodsFromSettings() const {
    return {settings_.WorkPeriod,       settings_.RestPeriod,           settings_.CanInterrupt,
            settings_.AwayCountsAsRest, settings_.HoldForPresentations, settings_.HoldForMeetings};
}

MicroBreaks::Periods TMainForm::ShortBreaksFromSettings() const {
    return {settings_.MicroBreaks, settings_.MicroInterval, settings_.MicroLength,
            settings_.HoldForMeetings};
}

WorkingHours::Values TMainForm::HoursFromSettings() const {
    return {settings_.WorkHours, settings_.WorkDays, settings_.WorkStart, settings_.WorkEnd};
}

void TMainForm::ActionStartUpExecute() {
    LoadSettings(settings_);
    // Each work period speaks the language of the settings file.
    texts_.Switch(settings_.Language);
    ApplyLanguage(*this, LanguageFile(texts_.Language()));
    Journal.SetOn(settings_.KeepRecord);
    Cycle.StartWork(PeriodsFromSettings());
    Journal.WorkStarts(Cycle.WorkLeft());
    Hours.SettingsChanged(HoursFromSettings());
    CarryOut(Micro.SettingsChanged(ShortBreaksFromSettings()));
}

RestCycle::Presence TMainForm::MeasurePresence(RestCycle::Presence* forShortBreaks) {
    RestCycle::Presence presence;
    if (Presence.sleptMs) {
        // Whole seconds only; the rest carries over to the next tick.
        const ULONGLONG slept = Presence.sleptMs();
        const ULONGLONG seconds = slept > sleptBefore_ ? (slept - sleptBefore_) / 1000 : 0;
        sleptBefore_ += seconds * 1000;
        presence.sleptSeconds = static_cast<int>(std::min<ULONGLONG>(seconds, INT_MAX));
    }
    if (Presence.idleMs)
        presence.idleSeconds =
            static_cast<int>(std::min<ULONGLONG>(Presence.idleMs() / 1000, INT_MAX));
    if (forShortBreaks) *forShortBreaks = presence;
    // The shell sends nothing when its state changes; it is asked only when it matters.
    const bool forRest = Cycle.ShellStateWanted();
    const bool forVeil = forShortBreaks && Micro.ShellStateWanted();
    if ((forRest || forVeil) && Presence.notificationState) {
        const int state = Presence.notificationState();
        if (forRest) presence.shellBusy = ShellHoldsAlerts(state);
        if (forVeil) forShortBreaks->shellBusy = ShellHoldsVeil(state, ShortBreakVeil.Shown());
    }
    // The registry too is read only then: once a second would be a waste otherwise.
    const bool callForRest = Cycle.CallStateWanted();
    const bool callForVeil = forShortBreaks && Micro.CallStateWanted();
    if ((callForRest || callForVeil) && InCall) {
        const bool inCall = InCall();
        if (callForRest) presence.inCall = inCall;
        if (callForVeil) forShortBreaks->inCall = inCall;
    }
    return presence;
}

void TMainForm::WorkTimerTimer() {
    if (UpdateQuiet()) return;
    RestCycle::Presence forShortBreaks;
    const RestCycle::Cue cue = Cycle.WorkTick(MeasurePresence(&forShortBreaks));
    // Time away that counted as the rest holds nothing.
    Journal.HeldTick(Cycle.AwayCounted() ? RestCycle::Hold::None : Cycle.HeldFor());
    // The short break's veil goes before a rest starts: the alert may wait in a nested loop.
    CarryOut(Micro.WorkTick(forShortBreaks, Cycle));
    switch (cue) {
        case RestCycle::Cue::Warn:
            Journal.Note("warning", Cycle.WorkLeft());
            TrayIcon.ShowBalloonHint(texts_.Msg().TarvelTitle, TimeLeftBalloon(),
                                     ::TrayIcon::BalloonIcon::Info, 10);
            break;
        case RestCycle::Cue::StartAlert: StartAlert(); break;
        default: break;
    }
}

void TMainForm::StartAlert() {
    restSeconds_ = Cycle.RestLeft();
    Journal.Note("rest-start", restSeconds_);
    ScreenSaverEnded = false;
    WorkTimer.SetEnabled(false);
    TrayIcon.SetCycleIcons(false);
    TrayIcon.SetHint(TrayHint::State(texts_.Msg().TarvelTitle, texts_.Msg().TimeOut).Text());
    TrayIcon.HideBalloonHint();
    TrayIcon.SetEnabled(false);
    RestTimer.SetEnabled(true);
    // The alert comes last, after every change of state: it may wait in a nested loop.
    RunAlert();
}

void TMainForm::RunAlert() {
    const AlertChoice::Steps steps = AlertChoice::StepsFor(settings_.AlertMethod);
    if (steps.music) ActionPlayMusic.Execute();
    if (steps.monitorOff) TurnMonitorOff();
    if (steps.screenSaver) ActionPlayScreenSaver.Execute();
}

void TMainForm::RestTimerTimer() {
    switch (Cycle.RestTick(MeasurePresence())) {
        case RestCycle::Cue::EndRest:
            RestTimer.SetEnabled(false);
            Journal.Note("rest-complete", restSeconds_);
            break;
        case RestCycle::Cue::KeepAlert: KeepAlert(); break;
        case RestCycle::Cue::ResumeAlert:
            ScreenSaverEnded = false;
            RunAlert();
            break;
        default: break;
    }
}

void TMainForm::KeepAlert() {
    if (MediaPlayer.Mode() == MediaMode::Stopped) ActionPlayMusic.Execute();
    if (ScreenSaverEnded) ActionPlayScreenSaver.Execute();
    if (Cycle.MonitorOffDue() && AlertChoice::StepsFor(settings_.AlertMethod).monitorOff)
        TurnMonitorOff();
}

void TMainForm::ResumeWork() {
    ShowPausedIcon(false);
    TrayIcon.SetCycleIcons(true);
    TrayIcon.SetEnabled(true);
    ActionStartUp.Execute();
    WorkTimer.SetEnabled(true);
}

void TMainForm::CarryOut(MicroBreaks::Cue cue) {
    switch (cue) {
        case MicroBreaks::Cue::ShowVeil:
            try {
                ShortBreakVeil.Show(texts_.Msg().LookFarAway, std::to_wstring(Micro.SecondsLeft()));
                Journal.Note("micro-shown", Micro.LengthSeconds());
            } catch (const TarvelError&) {
                // No veil, no break: it counts as skipped, and the next comes an interval on.
                TraceSwallowedError(L"short break veil");
                ShortBreakVeil.Hide();
                Micro.Click();
                Journal.Note("micro-skip", Micro.LengthSeconds(), L"no veil");
            }
            break;
        case MicroBreaks::Cue::UpdateVeil:
            ShortBreakVeil.SetSeconds(std::to_wstring(Micro.SecondsLeft()));
            break;
        case MicroBreaks::Cue::EndVeil: ShortBreakVeil.Hide(); break;
        case MicroBreaks::Cue::VeilDone:
            ShortBreakVeil.Hide();
            Journal.Note("micro-complete", Micro.LengthSeconds());
            if (settings_.MicroSound && ShortBreakSound) ShortBreakSound();
            break;
        default: break;
    }
}

void TMainForm::ShortBreakVeilClick() {
    if (Micro.VeilShowing()) Journal.Note("micro-skip", Micro.LengthSeconds(), L"click");
    CarryOut(Micro.Click());
}

void TMainForm::ActionSkipShortBreakExecute() {
    if (Micro.On() && !Micro.SkipPending())
        Journal.Note("micro-skip", Micro.LengthSeconds(), Micro.VeilShowing() ? L"menu" : L"next");
    CarryOut(Micro.SkipNext());
}

void TMainForm::ActionEnableHookExecute() {
    // Input while the veil shows starts its seconds again.
    if (Micro.VeilShowing()) CarryOut(Micro.Activity());
    const RestCycle::Cue cue = Cycle.Activity();
    if (cue == RestCycle::Cue::None) return;
    if (cue == RestCycle::Cue::StartWorkAfterAway)
        Journal.Note("away", Cycle.Absence(), RestJournal::CauseName(Cycle.AbsenceCause()));
    MediaPlayer.Close();
    ResumeWork();
    if (cue == RestCycle::Cue::StartWorkAfterAway)
        TrayIcon.ShowBalloonHint(texts_.Msg().TarvelTitle, texts_.Msg().AwayCounted,
                                 ::TrayIcon::BalloonIcon::Info, 10);
}

// ---- Pause and working hours --------------------------------------------------------------

bool TMainForm::UpdateQuiet() {
    // The clock is read only when the hours or a timed pause need it: with neither,
    // the tick costs nothing more than it did before them (the hours, off, answer
    // the same at any time).
    const LocalTime local = Hours.On() ? LocalNow() : LocalTime{};
    const WorkingHours::Edge edge = Hours.Tick(local);
    if (Paused && Paused->End()) Paused->Tick(UtcNow());
    const Quiet wanted = Paused && Paused->Active() ? Quiet::Paused
                         : !Hours.Inside(local)     ? Quiet::OutsideHours
                                                    : Quiet::None;
    if (wanted != Quiet::None) {
        if (wanted != quiet_) {
            quiet_ = wanted;
            if (wanted == Quiet::OutsideHours) Journal.Note("off-hours", {}, RecordUntil());
            // Nothing counts: the work period stands, a veil that shows goes.
            CarryOut(Micro.SettingsChanged({}));
            TrayIcon.HideBalloonHint();
            ShowQuiet();
        }
        // Sleep in a quiet time is no absence from the period that follows it.
        if (Presence.sleptMs) sleptBefore_ = Presence.sleptMs();
        return true;
    }
    if (quiet_ == Quiet::None && edge != WorkingHours::Edge::Began) return false;
    const bool pauseOver = quiet_ == Quiet::Paused;
    quiet_ = Quiet::None;
    if (pauseOver) Journal.Note("resume");
    ResumeWork();
    UpdatePostponeItem();
    if (pauseOver)
        TrayIcon.ShowBalloonHint(texts_.Msg().TarvelTitle, texts_.Msg().PauseOver,
                                 ::TrayIcon::BalloonIcon::Info, 10);
    return true;
}

void TMainForm::ShowQuiet() {
    TrayIcon.SetCycleIcons(false);
    ShowPausedIcon(quiet_ == Quiet::Paused);
    // Outside the hours the icon rests on the frame it starts with.
    if (quiet_ == Quiet::OutsideHours) TrayIcon.SetIconIndex(ImageList.Count() - 1);
    TrayIcon.SetHint(QuietHint());
    UpdatePostponeItem();
}

void TMainForm::ShowPausedIcon(bool paused) {
    if (paused == pausedIconShown_) return;
    pausedIconShown_ = paused;
    TrayIcon.SetIcons(paused ? PausedImage.CopyIcons() : ImageList.CopyIcons());
    TrayIcon.SetIconIndex(0);
}

std::wstring TMainForm::QuietHint() const {
    const std::wstring why = QuietReason();
    if (why.empty()) return texts_.Msg().TarvelTitle;
    return TrayHint::State(texts_.Msg().TarvelTitle, why).Text();
}

std::wstring TMainForm::QuietReason() const {
    const MessageTable& msg = texts_.Msg();
    std::wstring text;
    if (quiet_ == Quiet::Paused && Paused) {
        if (Paused->UntilResumed()) {
            text = msg.PausedUntilResumed;
        } else if (const auto end = Paused->End()) {
            if (const auto local = UtcToLocal(*end)) text = UntilText(msg.PausedUntil, *local);
        }
    } else if (quiet_ == Quiet::OutsideHours) {
        if (const auto start = Hours.NextStart(LocalNow()))
            text = UntilText(msg.OutsideHours, *start);
    }
    return text;
}

std::wstring TMainForm::RecordUntil() const {
    std::optional<LocalTime> until;
    if (Paused && Paused->Active()) {
        if (Paused->UntilResumed()) return L"until resumed";
        if (const auto end = Paused->End()) until = UtcToLocal(*end);
    } else if (Hours.On()) {
        until = Hours.NextStart(LocalNow());
    }
    if (!until) return L"";
    wchar_t text[40];
    swprintf(text, 40, L"until %04d-%02d-%02dT%02d:%02d", until->year, until->month, until->day,
             until->hour, until->minute);
    return text;
}

void TMainForm::StartPause(::Pause::Length length) {
    if (!Paused) return;
    ChangePause([&] { Paused->Start(length, UtcNow(), LocalNow(), Hours, LocalToUtc); });
}

void TMainForm::ActionResumeExecute() {
    if (!Paused) return;
    ChangePause([&] { Paused->Resume(); });
}

void TMainForm::ChangePause(const std::function<void()>& change) {
    // A pause that cannot be written still holds: the user is told once it does.
    std::exception_ptr unwritten;
    try {
        change();
    } catch (const TarvelError&) {
        unwritten = std::current_exception();
    }
    if (Paused->Active()) Journal.Note("pause", {}, RecordUntil());
    UpdateQuiet();
    // A pause chosen anew (one replacing another) shows its own end.
    if (quiet_ != Quiet::None) ShowQuiet();
    if (unwritten) Application::Instance().Guard([&] { std::rethrow_exception(unwritten); });
}

// ---- Activity and F4 -------------------------------------------------------------------------

void TMainForm::KeyboardHookKeyAction() { ActionEnableHook.Execute(); }
void TMainForm::MouseHookMouseClick() { ActionEnableHook.Execute(); }
void TMainForm::MouseHookMouseMove() { ActionEnableHook.Execute(); }

void TMainForm::RegisterInterruptHotKey() {
    if (hotKey_.Register(Handle())) return;
    // The box speaks the language of the settings file.
    LoadSettings(settings_);
    texts_.Switch(settings_.Language);
    MessageBoxW(Handle(), texts_.Msg().HotKeyRegisterFailed.c_str(), texts_.Msg().Alert.c_str(),
                MB_OK | MB_ICONINFORMATION);
}

void TMainForm::UnregisterInterruptHotKey() { hotKey_.Unregister(); }

void TMainForm::WMWtsSessionChange(WPARAM change) {
    const SessionEvent event = ClassifySessionChange(change);
    if (event == SessionEvent::Other) return;
    CarryOut(Micro.SessionChanged(event == SessionEvent::Away));
    // The rest keeps counting; only the music can be stopped (the lock screen covers
    // a screen saver, and the monitor follows the session).
    if (Cycle.SessionChanged(event == SessionEvent::Away) == RestCycle::Cue::StopAlert)
        MediaPlayer.Close();
}

void TMainForm::WMHotKey() {
    const bool resting = Cycle.CurrentPhase() == RestCycle::Phase::Rest;
    const int left = Cycle.RestLeft();
    if (!Cycle.Interrupt()) return;
    // F4 after the rest is over only starts work sooner: the rest was had.
    if (resting) Journal.Note("rest-early", left);
    RestTimer.SetEnabled(false);
    MediaPlayer.Close();
    TurnMonitorOn();
    ResumeWork();
}

// ---- Tray icon and menu ----------------------------------------------------------------------

std::wstring TMainForm::TimeLeftBalloon() const {
    return TimeLeftText(Cycle.WorkLeft(), texts_.Msg().TimeLeft);
}

std::wstring TMainForm::TimeLeftHint() {
    TrayHint hint = TrayHint::TimeLeft(texts_.Msg().TarvelTitle, FormatSeconds(Cycle.WorkLeft()),
                                       texts_.Msg().TimeLeft);
    if (const int next = Micro.SecondsToNext(); next != MicroBreaks::NoneComing)
        hint.Add(NextShortBreakText(next, texts_.Msg().NextShortBreak));
    if (const RestJournal::Rests today = Journal.Today(); today.started > 0)
        hint.Add(RestsTodayText(texts_.Msg().RestsToday, today.completed, today.started));
    return hint.Text();
}

void TMainForm::TrayIconMouseMove() {
    if (quiet_ != Quiet::None) {
        TrayIcon.SetHint(QuietHint());
        return;
    }
    if (Cycle.RestHeld()) {
        const std::wstring& why = Cycle.HeldFor() == RestCycle::Hold::Call
                                      ? texts_.Msg().RestWaitsForCall
                                      : texts_.Msg().RestWaits;
        TrayIcon.SetHint(TrayHint::State(texts_.Msg().TarvelTitle, why).Text());
        return;
    }
    TrayIcon.SetHint(TimeLeftHint());
}

void TMainForm::TrayIconClick() {
    if (quiet_ != Quiet::None) {
        TrayIcon.ShowBalloonHint(texts_.Msg().TarvelTitle, QuietReason(),
                                 ::TrayIcon::BalloonIcon::Info, 10);
        return;
    }
    TrayIcon.ShowBalloonHint(texts_.Msg().TarvelTitle, TimeLeftBalloon(),
                             ::TrayIcon::BalloonIcon::Info, 10);
}

void TMainForm::TrayIconRightClick(POINT at) {
    UpdatePostponeItem();
    PopupMenu.Popup(TrayIcon.CallbackWindow(), at);
}

void TMainForm::UpdatePostponeItem() {
    const bool offered = quiet_ == Quiet::None && Cycle.PostponeOffered();
    PopupPostpone.SetVisible(offered);
    PopupSkipShortBreak.SetVisible(Micro.On());
    // One skip at a time: the hint tells when the one after it comes.
    PopupSkipShortBreak.SetEnabled(!Micro.SkipPending());
    PopupPause.SetVisible(quiet_ != Quiet::Paused);
    PopupResume.SetVisible(quiet_ == Quiet::Paused);
    PopupPostpone.SetEnabled(Cycle.PostponesLeft() > 0);
    PopupPostpone.SetCaption(PostponeCaption(ActionPostpone.Caption(), texts_.Msg().PostponesLeft,
                                             Cycle.PostponesLeft()));
}

void TMainForm::ActionPostponeExecute() {
    if (Cycle.Postpone()) {
        TrayIcon.HideBalloonHint();
        Journal.Note("postpone", RestCycle::PostponeSeconds);
    }
    UpdatePostponeItem();
}

void TMainForm::TrayIconDblClick() {
    if (MenuItem* item = PopupMenu.DefaultItem()) item->Click();
}

void TMainForm::ActionOptionExecute() {
    if (OptionFormShowing) {
        Application::Instance().BringToFront();
        return;
    }
    OptionFormShowing = true;
    const std::wstring languageBefore = texts_.Language();
    if (ShowOptionDialog) Application::Instance().Guard(ShowOptionDialog);
    OptionFormShowing = false;
    OptionDialogClosed(languageBefore);
}

bool TMainForm::IsPolicyChange(LPARAM lParam) {
    const auto* area = reinterpret_cast<const wchar_t*>(lParam);
    return area && CompareStringOrdinal(area, -1, L"Policy", -1, TRUE) == CSTR_EQUAL;
}

void TMainForm::PolicyChanged() {
    // A policy set or gone is taken as the options dialog's return takes new settings.
    Application::Instance().Guard([this] { OptionDialogClosed(texts_.Language()); });
}

void TMainForm::OptionDialogClosed(const std::wstring& languageBefore) {
    if (WorkTimer.Enabled()) {
        LoadSettings(settings_);
        Journal.SetOn(settings_.KeepRecord);
        texts_.Switch(settings_.Language);
        Cycle.SettingsChanged(PeriodsFromSettings());
        Hours.SettingsChanged(HoursFromSettings());
        // While nothing counts the short breaks stay off; new hours are taken at once.
        if (quiet_ == Quiet::None) CarryOut(Micro.SettingsChanged(ShortBreaksFromSettings()));
        UpdateQuiet();
    }
    if (texts_.Language() != languageBefore) {
        ApplyLanguage(*this, LanguageFile(texts_.Language()));
    }
}

void TMainForm::ActionAboutExecute() { ShowOnce(AboutFormShowing, ShowAboutDialog); }

std::wstring TMainForm::RecordProblem() const {
    const DWORD failure = Journal.Failure();
    if (!failure) return L"";
    return RecordWaitsText(texts_.Msg().RecordWaits, SystemErrorText(failure));
}

void TMainForm::ActionStatisticsExecute() { ShowOnce(StatisticsFormShowing, ShowStatisticsDialog); }

void TMainForm::ShowOnce(bool& showing, const std::function<void()>& show) {
    // A second choice while the dialog is open brings it forward instead.
    if (showing) {
        Application::Instance().BringToFront();
        return;
    }
    showing = true;
    if (show) Application::Instance().Guard(show);
    showing = false;
}

std::wstring TMainForm::HelpFileName() const {
    return GetHelpDir() + LanguageCode(texts_.Language()) + L"\\Help.chm";
}

void TMainForm::ActionHelpExecute() {
    const std::wstring path = HelpFileName();
    if (FileExists(path)) {
        const HINSTANCE opened = ShellExecuteW(GetApplicationWindow(), L"open", path.c_str(),
                                               nullptr, nullptr, SW_SHOWNORMAL);
        TraceLastErrorIf(reinterpret_cast<INT_PTR>(opened) <= 32, L"opening the help file");
        return;
    }
    MessageBoxW(GetApplicationWindow(), texts_.Msg().NoHelpFile.c_str(), texts_.Msg().Error.c_str(),
                MB_OK | MB_ICONERROR);
}

void TMainForm::ActionExitExecute() { Close(); }

// ---- Update launch ---------------------------------------------------------------------------

void TMainForm::StartUpdater(const std::wstring& parameters) {
    const std::wstring path = GetAppDir() + UpdaterFileName;
    std::wstring command = L"\"" + path + L"\"";
    if (!parameters.empty()) command += L" " + parameters;
    TraceLastErrorIf(!StartProgram(command, {.program = path, .folder = GetAppDir()}),
                     L"Updater start");
}

void TMainForm::ActionUpdateExecute() {
    if (IsMachineWideInstallation()) {
        MessageBoxW(GetApplicationWindow(), texts_.Msg().UpdatesManaged.c_str(),
                    texts_.Msg().TarvelTitle.c_str(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (FileExists(GetAppDir() + UpdaterFileName)) {
        StartUpdater(L"");
        return;
    }
    MessageBoxW(GetApplicationWindow(), texts_.Msg().NoUpdater.c_str(), texts_.Msg().Error.c_str(),
                MB_OK | MB_ICONERROR);
}

void TMainForm::TimerCheckTimer() {
    TimerCheck.SetEnabled(false);
    StartUpdater(L"/silent");
}

// ---- Alert actions ---------------------------------------------------------------------------

void TMainForm::ActionPlayMusicExecute() {
    if (OptionFormShowing && OptionDialogPlayer) OptionDialogPlayer->Close();
    const AlertChoice::Music music = Alerts.ChooseMusic(settings_);
    MediaPlayer.SetFileName(music.file);
    if (music.folderMissing)
        TrayIcon.ShowBalloonHint(texts_.Msg().TarvelTitle, texts_.Msg().NoMusicFile,
                                 ::TrayIcon::BalloonIcon::Error, 10);
    if (MediaPlayer.FileName().empty()) return;
    try {
        MediaPlayer.Open();
        MediaPlayer.Play();
    } catch (const TarvelError&) {
        // Music that cannot be played ends the rest at once, without a word.
        TraceSwallowedError(L"rest music");
        MediaPlayer.Close();
        RestTimer.SetEnabled(false);
        if (Cycle.CurrentPhase() == RestCycle::Phase::Rest)
            Journal.Note("rest-early", Cycle.RestLeft(), L"no music");
        Cycle.AlertFailed();
    }
}

void TMainForm::ActionPlayScreenSaverExecute() {
    // Handlers re-enter during the wait below: one screen saver at a time.
    if (screenSaverRunning_) return;
    ScreenSaverEnded = false;
    const std::wstring choice = Alerts.ChooseScreenSaver(settings_);
    // Nothing to run: never hand the shell an empty name.
    if (choice.empty()) return;
    screenSaverRunning_ = true;
    bool ended = false;
    const uint64_t activityBefore = ActivitySeen();
    RunScreenSaver(choice, ended);
    screenSaverRunning_ = false;
    // Only a screen saver the user ended (with a key or the mouse) is replaced. One
    // that ended by itself (another one already holds the screen, or it failed)
    // counts as not started: starting it again every second would only flicker.
    ScreenSaverEnded = ended && ActivitySeen() != activityBefore;
}

uint64_t TMainForm::ActivitySeen() const {
    return KeyboardHook.EventsSeen() + MouseHook.EventsSeen();
}
