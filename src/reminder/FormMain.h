// The hidden main form of Tarvel: the work and rest cycle, the alert, the tray
// icon and its commands. Everything happens in its handlers, on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Resources.h"
#include "foundation/Identity.h"
#include "foundation/Meetings.h"
#include "foundation/Paths.h"
#include "foundation/Messages.h"
#include "foundation/Presence.h"
#include "foundation/RestRecord.h"
#include "foundation/Settings.h"
#include "reminder/AlertChoice.h"
#include "reminder/MicroBreaks.h"
#include "reminder/Pause.h"
#include "reminder/RestCycle.h"
#include "reminder/RestJournal.h"
#include "reminder/WorkingHours.h"
#include "ui/Action.h"
#include "ui/Form.h"
#include "ui/Hooks.h"
#include "ui/HotKey.h"
#include "ui/ImageList.h"
#include "ui/MediaPlayer.h"
#include "ui/Menu.h"
#include "ui/Timer.h"
#include "ui/TrayIcon.h"
#include "ui/Veil.h"

class TMainForm : public Form {
public:
    // The program's texts: each work period switches them to the settings' language.
    explicit TMainForm(Texts& texts);
    ~TMainForm() override;

    // ---- Components, in creation order ----------------------------------------------
    // One component a line, as in the component table.
    // clang-format off
    ::MediaPlayer MediaPlayer{this, L"MediaPlayer"};
    ::ActionList ActionList{this, L"ActionList"};
    Action ActionExit{this, L"ActionExit", L"Exit", [this] { ActionExitExecute(); }};
    Action ActionOption{this, L"ActionOption", L"Option", [this] { ActionOptionExecute(); }};
    Action ActionAbout{this, L"ActionAbout", L"About", [this] { ActionAboutExecute(); }};
    Action ActionHelp{this, L"ActionHelp", L"Help", [this] { ActionHelpExecute(); }};
    Action ActionStartUp{this, L"ActionStartUp", L"ActionStartUp",
                         [this] { ActionStartUpExecute(); }};
    Action ActionEnableHook{this, L"ActionEnableHook", L"ActionEnableHook",
                            [this] { ActionEnableHookExecute(); }};
    Action ActionPlayMusic{this, L"ActionPlayMusic", L"ActionPlayMusic",
                           [this] { ActionPlayMusicExecute(); }};
    Action ActionUpdate{this, L"ActionUpdate", L"Update", [this] { ActionUpdateExecute(); }};
    Action ActionPostpone{this, L"ActionPostpone", L"Postpone 5 minutes",
                          [this] { ActionPostponeExecute(); }};
    Action ActionPlayScreenSaver{this, L"ActionPlayScreenSaver", L"ActionPlayScreenSaver",
                                 [this] { ActionPlayScreenSaverExecute(); }};
    Action ActionSkipShortBreak{this, L"ActionSkipShortBreak", L"Skip the next short break",
                                [this] { ActionSkipShortBreakExecute(); }};
    Action ActionPauseHalfHour{this, L"ActionPauseHalfHour", L"30 minutes",
                               [this] { StartPause(Pause::Length::HalfHour); }};
    Action ActionPauseOneHour{this, L"ActionPauseOneHour", L"1 hour",
                              [this] { StartPause(Pause::Length::OneHour); }};
    Action ActionPauseTwoHours{this, L"ActionPauseTwoHours", L"2 hours",
                               [this] { StartPause(Pause::Length::TwoHours); }};
    Action ActionPauseTomorrow{this, L"ActionPauseTomorrow", L"Until tomorrow",
                               [this] { StartPause(Pause::Length::UntilTomorrow); }};
    Action ActionPauseUntilResumed{this, L"ActionPauseUntilResumed", L"Until I resume",
                                   [this] { StartPause(Pause::Length::UntilResumed); }};
    Action ActionResume{this, L"ActionResume", L"Resume", [this] { ActionResumeExecute(); }};
    Action ActionStatistics{this, L"ActionStatistics", L"Statistics", [this] { ActionStatisticsExecute(); }};
    ::ImageList ImageList{this, L"ImageList", IDI_FRAME0, 8};
    // The still picture of a pause.
    ::ImageList PausedImage{this, L"PausedImage", IDI_PAUSED, 1};
    Timer WorkTimer{this, L"WorkTimer", 1000, false, [this] { WorkTimerTimer(); }};
    ::KeyboardHook KeyboardHook{this, L"KeyboardHook"};
    ::MouseHook MouseHook{this, L"MouseHook"};
    ::TrayIcon TrayIcon{this, L"TrayIcon"};
    ::PopupMenu PopupMenu{this, L"PopupMenu"};
    // Shown only in the warning minutes of a work period.
    MenuItem PopupPostpone{this, PopupMenu, L"PopupPostpone", &ActionPostpone};
    // Shown while short breaks are on.
    MenuItem PopupSkipShortBreak{this, PopupMenu, L"PopupSkipShortBreak", &ActionSkipShortBreak};
    // "Pause" while none runs, "Resume" while one does.
    MenuItem PopupPause{this, PopupMenu, L"PopupPause", nullptr, L"Pause"};
    MenuItem PopupPauseHalfHour{this, PopupPause, L"PopupPauseHalfHour", &ActionPauseHalfHour};
    MenuItem PopupPauseOneHour{this, PopupPause, L"PopupPauseOneHour", &ActionPauseOneHour};
    MenuItem PopupPauseTwoHours{this, PopupPause, L"PopupPauseTwoHours", &ActionPauseTwoHours};
    MenuItem PopupPauseTomorrow{this, PopupPause, L"PopupPauseTomorrow", &ActionPauseTomorrow};
    MenuItem PopupPauseUntilResumed{this, PopupPause, L"PopupPauseUntilResumed",
                                    &ActionPauseUntilResumed};
    MenuItem PopupResume{this, PopupMenu, L"PopupResume", &ActionResume};
    MenuItem N0{this, PopupMenu, L"N0", nullptr, L"-"};
    MenuItem PopupStatistics{this, PopupMenu, L"PopupStatistics", &ActionStatistics};
    MenuItem PopupHelp{this, PopupMenu, L"PopupHelp", &ActionHelp};
    MenuItem PopupAbout{this, PopupMenu, L"PopupAbout", &ActionAbout};
    MenuItem N1{this, PopupMenu, L"N1", nullptr, L"-"};
    MenuItem PopupReset{this, PopupMenu, L"PopupReset", &ActionOption, L"", true};
    MenuItem PopupUpdate{this, PopupMenu, L"PopupUpdate", &ActionUpdate};
    MenuItem N2{this, PopupMenu, L"N2", nullptr, L"-"};
    MenuItem PopupExit{this, PopupMenu, L"PopupExit", &ActionExit};
    Timer RestTimer{this, L"RestTimer", 1000, false, [this] { RestTimerTimer(); }};
    Timer TimerCheck{this, L"TimerCheck", 5000, false, [this] { TimerCheckTimer(); }};
    // clang-format on

    // ---- Cycle state ------------------------------------------------------------------
    // The work and rest rules; the handlers below wire it to timers, hooks and tray.
    RestCycle Cycle;
    // The short breaks between the rests, and the veil that shows them.
    MicroBreaks Micro;
    // The working hours, read with the settings; outside them nothing counts.
    WorkingHours Hours;
    // The user's pause, read from the settings file's own section when the form is made.
    std::optional<::Pause> Paused;
    // Why nothing counts now, if anything holds the cycle still.
    enum class Quiet { None, Paused, OutsideHours };
    Quiet QuietState() const { return quiet_; }
    bool ScreenSaverEnded = false;
    bool OptionFormShowing = false;
    bool AboutFormShowing = false;
    bool StatisticsFormShowing = false;

    // The dialogs plug in here: each shows its dialog modally and returns when it
    // has closed. The open options dialog's preview player, if any.
    std::function<void()> ShowOptionDialog;
    std::function<void()> ShowAboutDialog;
    std::function<void()> ShowStatisticsDialog;
    ::MediaPlayer* OptionDialogPlayer = nullptr;
    // Sleep, idle input and the shell's state; tests stand in for them before Create().
    PresenceSource Presence = PresenceSource::System();
    // Whether a program uses the camera or the microphone (a call); read only while a
    // warning, a rest or a short break is near. Tests stand in for it before Create().
    MeetingProbe InCall = SystemMeetingProbe();
    // Which alert, music and screen saver a rest runs; tests may stand in for its
    // disk and random pick.
    AlertChoice Alerts;
    // The monitors the short break's veil covers, and the sound when one is over;
    // tests stand in for them before Create().
    MonitorList VeilMonitors = DisplayMonitors;
    std::function<void()> ShortBreakSound = [] { PlayNotificationSound(); };
    ::Veil ShortBreakVeil{[this] { return VeilMonitors(); }};
    // The wall clock and the time zone the working hours and the pause go by; tests
    // stand in for them before Create().
    std::function<LocalTime()> LocalNow = SystemLocalNow;
    std::function<::Pause::UtcTicks()> UtcNow = SystemUtcNow;
    ::Pause::LocalToUtc LocalToUtc = SystemLocalToUtc;
    std::function<std::optional<LocalTime>(::Pause::UtcTicks)> UtcToLocal = SystemUtcToLocal;
    // The record of rests beside the settings file, and the time its lines carry; tests
    // stand in for the clock before Create().
    std::function<std::string()> RecordTime = IsoLocalTimeNow;
    RestJournal Journal{GetRecordFileName(), [this] { return RecordTime(); }};

    // ---- Events -----------------------------------------------------------------------
    void FormCreate() override;
    void FormClose() override;
    void ActionStartUpExecute();
    void WorkTimerTimer();
    void RestTimerTimer();
    void ActionEnableHookExecute();
    void KeyboardHookKeyAction();
    void MouseHookMouseClick();
    void MouseHookMouseMove();
    void RegisterInterruptHotKey();
    void UnregisterInterruptHotKey();
    void WMHotKey();
    void WMWtsSessionChange(WPARAM change);
    void TrayIconMouseMove();
    void TrayIconClick();
    void TrayIconRightClick(POINT at);
    void TrayIconDblClick();
    void ActionOptionExecute();
    // What follows the options dialog's closing; takes the language in use before it.
    void OptionDialogClosed(const std::wstring& languageBefore);
    // WM_SETTINGCHANGE with "Policy": the settings are read again.
    static bool IsPolicyChange(LPARAM lParam);
    void PolicyChanged();
    void ActionAboutExecute();
    void ActionStatisticsExecute();
    // What the Statistics window says while lines of the record wait unwritten, or empty.
    std::wstring RecordProblem() const;
    void ActionHelpExecute();
    void ActionExitExecute();
    void ActionUpdateExecute();
    void ActionPostponeExecute();
    // The postpone item as the menu shows it now: there or not, and how many are left;
    // the short break's item there while they are on.
    void UpdatePostponeItem();
    void TimerCheckTimer();
    void ActionPlayMusicExecute();
    void ActionPlayScreenSaverExecute();
    void ActionSkipShortBreakExecute();
    void ShortBreakVeilClick();
    void StartPause(::Pause::Length length);
    void ActionResumeExecute();

    std::wstring HelpFileName() const;
    bool HotKeyRegistered() const { return hotKey_.Registered(); }
    bool ScreenSaverRunning() const { return screenSaverRunning_; }
    // The settings in use: read at each work period's start and on the options
    // dialog's return.
    const TTarvelSettings& Settings() const { return settings_; }
    bool SessionNotificationRegistered() const { return session_.Registered(); }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Runs a dialog's slot unless the dialog is open already, which then comes forward.
    void ShowOnce(bool& showing, const std::function<void()>& show);
    void StartUpdater(const std::wstring& parameters);
    RestCycle::Periods PeriodsFromSettings() const;
    MicroBreaks::Periods ShortBreaksFromSettings() const;
    WorkingHours::Values HoursFromSettings() const;
    // Holds the cycle still while a pause runs or outside the working hours, and starts
    // a fresh work period when neither does any more (or the hours began anew). True
    // when the tick it runs in counts nothing.
    bool UpdateQuiet();
    // The tray while nothing counts: a still icon and the hint of why.
    void ShowQuiet();
    std::wstring QuietHint() const;
    // Until when nothing counts, as the hint and a click's balloon say it.
    std::wstring QuietReason() const;
    // Starts or ends the pause, then what counts follows; a pause that cannot be
    // written is reported once the tray shows it.
    void ChangePause(const std::function<void()>& change);
    // The detail of a pause's or the hours' line in the record: "until 2027-01-04T08:00".
    std::wstring RecordUntil() const;
    // The animation frames, or the pause's still picture.
    void ShowPausedIcon(bool paused);
    // Does with the veil what the short breaks' rules answered.
    void CarryOut(MicroBreaks::Cue cue);
    void StartAlert();
    void RunAlert();
    // What the user and the machine did since the last tick: for the rest, and (when
    // given) for the short breaks, whose veil the shell's state holds its own way. The
    // shell and the call are asked only when either wants them.
    RestCycle::Presence MeasurePresence(RestCycle::Presence* forShortBreaks = nullptr);
    void KeepAlert();
    // The hint of a work period: the time left.
    std::wstring TimeLeftHint();
    // The time left as the balloons say it.
    std::wstring TimeLeftBalloon() const;
    // The tray and timers of a work period that begins now.
    void ResumeWork();
    // Key and mouse events the hooks have seen so far.
    uint64_t ActivitySeen() const;

    Texts& texts_;
    TTarvelSettings settings_;
    HotKey hotKey_{identity::HotKeyAtom, 0, VK_F4};
    bool screenSaverRunning_ = false;
    SessionNotification session_;
    ULONGLONG sleptBefore_ = 0;  // the machine's time asleep as of the last tick
    Quiet quiet_ = Quiet::None;
    bool pausedIconShown_ = false;
    int restSeconds_ = 0;  // the length of the rest running, as it began
};
