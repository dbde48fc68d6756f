#include "FormMain.h"

#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <random>

#include "Application.h"
#include "Errors.h"
#include "IniFile.h"
#include "LanguageFile.h"
#include "Localize.h"

TTarvelSettings CurrentSettings;

namespace {
constexpr int MaxCount = 86399;  // 23:59:59, the most a count may hold

std::wstring TimeSeparator() {
    wchar_t separator[8] = L":";
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, separator, 8);
    return separator;
}

// Minutes as seconds, held within the integer range whatever the settings file says.
int MinutesToSeconds(int minutes) {
    const long long seconds = static_cast<long long>(minutes) * 60;
    if (seconds > INT_MAX) return INT_MAX;
    if (seconds < INT_MIN) return INT_MIN;
    return static_cast<int>(seconds);
}

std::wstring TwoDigits(int n) { return (n < 10 ? L"0" : L"") + std::to_wstring(n); }
}  // namespace

std::wstring FormatSeconds(int seconds) {
    if (seconds < 0) seconds = 0;
    if (seconds > MaxCount) seconds = MaxCount;
    const std::wstring sep = TimeSeparator();
    return TwoDigits(seconds / 3600) + sep + TwoDigits(seconds % 3600 / 60) + sep +
           TwoDigits(seconds % 60);
}

TMainForm::TMainForm() : Form(L"MainForm", L"Tarvel 3") {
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
    RestFinished = false;
    OptionFormShowing = false;
    AboutFormShowing = false;
    MouseHook.Activate();
    KeyboardHook.Activate();
    ActionStartUp.Execute();
    MediaPlayer.SetNotify(true);
    // The automatic check follows the user's "Check for update automatically." too.
    TimerCheck.SetEnabled(CurrentSettings.AutoUpdate &&
                          WholeDaysBetween(NowAsDateTime(), CurrentSettings.LastUpdate) >= 15);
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
    InterruptAllowed = false;  // F4 does nothing
    MouseHook.Deactivate();
    KeyboardHook.Deactivate();
    // A settings file that cannot be written is reported; the program still ends.
    Application::Instance().Guard([] { SaveSettings(CurrentSettings); });
    TrayIcon.SetIconVisible(false);
    UnregisterInterruptHotKey();
}

LRESULT TMainForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOTKEY) {
        WMHotKey();
        return 0;
    }
    return Form::HandleMessage(message, wParam, lParam);
}

// ---- The work and rest cycle ---------------------------------------------------------------

void TMainForm::ActionStartUpExecute() {
    LoadSettings(CurrentSettings);
    ApplyLanguage(*this, LanguageFile(CurrentLanguage));
    RestTimeLeft = std::min(MinutesToSeconds(CurrentSettings.RestPeriod), MaxCount);
    WorkTimeLeft = std::min(MinutesToSeconds(CurrentSettings.WorkPeriod), MaxCount);
    InterruptAllowed = false;
}

void TMainForm::WorkTimerTimer() {
    if (WorkTimeLeft > 0) {
        --WorkTimeLeft;
        if (WorkTimeLeft == 120 || WorkTimeLeft == 60)
            TrayIcon.ShowBalloonHint(MsgTarvelTitle, FormatSeconds(WorkTimeLeft) + L" " + MsgTimeLeft,
                                     ::TrayIcon::BalloonIcon::Info, 10);
        return;
    }
    ScreenSaverEnded = false;
    WorkTimer.SetEnabled(false);
    TrayIcon.SetCycleIcons(false);
    TrayIcon.SetHint(MsgTarvelTitle + L" - " + MsgTimeOut);
    TrayIcon.HideBalloonHint();
    TrayIcon.SetEnabled(false);
    InterruptAllowed = CurrentSettings.CanInterrupt;
    RestTimer.SetEnabled(true);
    switch (CurrentSettings.AlertMethod) {
        case AlertMethods::MonitorOff:
            TurnMonitorOff();
            break;
        case AlertMethods::Music:
            ActionPlayMusic.Execute();
            break;
        case AlertMethods::MusicAndMonitorOff:
            ActionPlayMusic.Execute();
            TurnMonitorOff();
            break;
        case AlertMethods::ScreenSaver:
            ActionPlayScreenSaver.Execute();
            break;
        default:
            break;
    }
}

void TMainForm::RestTimerTimer() {
    if (RestTimeLeft <= 0) {
        RestTimer.SetEnabled(false);
        RestFinished = true;
        return;
    }
    --RestTimeLeft;
    if (MediaPlayer.Mode() == MediaMode::Stopped) ActionPlayMusic.Execute();
    if (ScreenSaverEnded) ActionPlayScreenSaver.Execute();
    if (RestTimeLeft % 10 == 0 && (CurrentSettings.AlertMethod == AlertMethods::MonitorOff ||
                                   CurrentSettings.AlertMethod == AlertMethods::MusicAndMonitorOff))
        TurnMonitorOff();
}

void TMainForm::ActionEnableHookExecute() {
    if (!RestFinished) return;
    RestFinished = false;
    MediaPlayer.Close();
    TrayIcon.SetCycleIcons(true);
    TrayIcon.SetEnabled(true);
    ActionStartUp.Execute();
    WorkTimer.SetEnabled(true);
}

// ---- Activity and F4 -------------------------------------------------------------------------

void TMainForm::KeyboardHookKeyAction() { ActionEnableHook.Execute(); }
void TMainForm::MouseHookMouseClick() { ActionEnableHook.Execute(); }
void TMainForm::MouseHookMouseMove() { ActionEnableHook.Execute(); }

void TMainForm::RegisterInterruptHotKey() {
    if (hotKey_.Register(Handle())) return;
    // The box speaks the language of the settings file.
    LoadSettings(CurrentSettings);
    MessageBoxW(Handle(), MsgHotKeyRegisterFailed.c_str(), MsgAlert.c_str(),
                MB_OK | MB_ICONINFORMATION);
}

void TMainForm::UnregisterInterruptHotKey() { hotKey_.Unregister(); }

void TMainForm::WMHotKey() {
    if (!InterruptAllowed) return;
    InterruptAllowed = false;
    RestTimer.SetEnabled(false);
    MediaPlayer.Close();
    TrayIcon.SetCycleIcons(true);
    TrayIcon.SetEnabled(true);
    TurnMonitorOn();
    ActionStartUp.Execute();
    WorkTimer.SetEnabled(true);
}

// ---- Tray icon and menu ----------------------------------------------------------------------

void TMainForm::TrayIconMouseMove() {
    TrayIcon.SetHint(MsgTarvelTitle + L" - " + FormatSeconds(WorkTimeLeft) + L" " + MsgTimeLeft);
}

void TMainForm::TrayIconClick() {
    TrayIcon.ShowBalloonHint(MsgTarvelTitle, FormatSeconds(WorkTimeLeft) + L" " + MsgTimeLeft,
                             ::TrayIcon::BalloonIcon::Info, 10);
}

void TMainForm::TrayIconRightClick(POINT at) { PopupMenu.Popup(TrayIcon.CallbackWindow(), at); }

void TMainForm::TrayIconDblClick() {
    if (MenuItem* item = PopupMenu.DefaultItem()) item->Click();
}

void TMainForm::ActionOptionExecute() {
    if (OptionFormShowing) {
        Application::Instance().BringToFront();
        return;
    }
    OptionFormShowing = true;
    const std::wstring languageBefore = CurrentLanguage;
    if (ShowOptionDialog) Application::Instance().Guard(ShowOptionDialog);
    OptionFormShowing = false;
    OptionDialogClosed(languageBefore);
}

void TMainForm::OptionDialogClosed(const std::wstring& languageBefore) {
    if (WorkTimer.Enabled()) {
        LoadSettings(CurrentSettings);
        RestTimeLeft = MinutesToSeconds(CurrentSettings.RestPeriod);
    }
    if (CurrentLanguage != languageBefore) {
        ApplyLanguage(*this, LanguageFile(CurrentLanguage));
        LoadMessages(CurrentLanguage);
    }
}

void TMainForm::ActionAboutExecute() {
    if (AboutFormShowing) {
        Application::Instance().BringToFront();
        return;
    }
    AboutFormShowing = true;
    if (ShowAboutDialog) Application::Instance().Guard(ShowAboutDialog);
    AboutFormShowing = false;
}

std::wstring TMainForm::HelpFileName() const {
    return GetHelpDir() + LanguageCode(CurrentLanguage) + L"\\Help.chm";
}

void TMainForm::ActionHelpExecute() {
    const std::wstring path = HelpFileName();
    if (FileExists(path)) {
        ShellExecuteW(GetApplicationWindow(), L"open", path.c_str(), nullptr, nullptr,
                      SW_SHOWNORMAL);
        return;
    }
    MessageBoxW(GetApplicationWindow(), MsgNoHelpFile.c_str(), MsgError.c_str(),
                MB_OK | MB_ICONERROR);
}

void TMainForm::ActionExitExecute() { Close(); }

// ---- Update launch ---------------------------------------------------------------------------

void TMainForm::StartUpdater(const std::wstring& parameters) {
    const std::wstring path = GetAppDir() + UpdaterFileName;
    std::wstring command = L"\"" + path + L"\"";
    if (!parameters.empty()) command += L" " + parameters;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION info{};
    const std::wstring folder = GetAppDir();
    if (CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       folder.c_str(), &startup, &info)) {
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
}

void TMainForm::ActionUpdateExecute() {
    if (FileExists(GetAppDir() + UpdaterFileName)) {
        StartUpdater(L"");
        return;
    }
    MessageBoxW(GetApplicationWindow(), MsgNoUpdater.c_str(), MsgError.c_str(),
                MB_OK | MB_ICONERROR);
}

void TMainForm::TimerCheckTimer() {
    TimerCheck.SetEnabled(false);
    StartUpdater(L"/silent");
}

// ---- Alert actions ---------------------------------------------------------------------------

void TMainForm::ActionPlayMusicExecute() {
    if (OptionFormShowing && OptionDialogPlayer) OptionDialogPlayer->Close();
    if (CurrentSettings.PlayMethod == PlayMethods::Random) {
        PickRandomMusic();
    } else if (FileExists(GetMusicDir() + CurrentSettings.MusicFile)) {
        MediaPlayer.SetFileName(GetMusicDir() + CurrentSettings.MusicFile);
    } else {
        PickRandomMusic();
    }
    if (MediaPlayer.FileName().empty()) return;
    try {
        MediaPlayer.Open();
        MediaPlayer.Play();
    } catch (const TarvelError&) {
        // Music that cannot be played ends the rest at once, without a word.
        MediaPlayer.Close();
        RestTimer.SetEnabled(false);
        RestFinished = true;
    }
}

void TMainForm::PickRandomMusic() {
    MediaPlayer.SetFileName(L"");
    const std::wstring folder = GetMusicDir();
    if (!DirectoryExists(folder)) {
        TrayIcon.ShowBalloonHint(MsgTarvelTitle, MsgNoMusicFile, ::TrayIcon::BalloonIcon::Error, 10);
        return;
    }
    StringList files;
    ListFiles(folder, files, L"*.*");
    if (!files.empty()) MediaPlayer.SetFileName(folder + files[RandomIndex(files.size())]);
}

std::wstring TMainForm::PickRandomScreenSaver() {
    const StringList files = ListScreenSavers();
    return files.empty() ? L"" : files[RandomIndex(files.size())];
}

void TMainForm::ActionPlayScreenSaverExecute() {
    // Handlers re-enter during the wait below: one screen saver at a time.
    if (screenSaverRunning_) return;
    ScreenSaverEnded = false;
    const std::wstring folder = GetScreenSaverDir();
    const std::wstring& selected = CurrentSettings.ScreenSaver;
    // A bare name (the system's own screen saver) lives in the screen-saver folder.
    const std::wstring selectedPath =
        ExtractFilePath(selected).empty() && !selected.empty() ? folder + selected : selected;
    std::wstring choice;
    if (CurrentSettings.SSMethod != SSMethods::Random && !selected.empty() &&
        FileExists(selectedPath))
        choice = selectedPath;
    else
        choice = PickRandomScreenSaver();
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
