#include "updater/FormUpdate.h"

#include <exception>
#include <optional>

#include "base/Errors.h"
#include "base/MessagePump.h"
#include "foundation/Dates.h"
#include "foundation/FileSystem.h"
#include "foundation/LanguageFile.h"
#include "foundation/Locations.h"
#include "foundation/Messages.h"
#include "foundation/Paths.h"
#include "foundation/ProgramState.h"
#include "foundation/Settings.h"
#include "ui/Application.h"
#include "ui/Localize.h"
#include "updater/CatalogueCheck.h"
#include "updater/FolderAccess.h"

namespace {
// The worker's progress note to the window: lParam is unused, the count is in
// bytesReceived_.
constexpr UINT WM_TRANSFER_PROGRESS = WM_APP + 17;

struct TransferJob {
    const std::function<void()>* transfer;
    std::exception_ptr failure;
};

// Nothing leaves a thread's entry: what the transfer threw goes back to the window's thread.
DWORD WINAPI TransferMain(void* parameter) {
    auto* job = static_cast<TransferJob*>(parameter);
    try {
        (*job->transfer)();
    } catch (...) {
        job->failure = std::current_exception();
    }
    return 0;
}

// The end-to-end tests shorten the hidden check's bound to see it end a drip in
// seconds; a release has no such switch.
uint64_t HiddenCheckBound() {
#ifdef TARVEL_TEST_SEAMS
    wchar_t text[16] = L"";
    const DWORD length = GetEnvironmentVariableW(L"TARVEL_HIDDEN_CHECK_MS", text, 16);
    if (length > 0 && length < 16) return wcstoull(text, nullptr, 10);
#endif
    return TUpdateForm::DefaultHiddenCheckMs;
}

// The client's cut-off for as long as it lives.
class CutOff {
public:
    CutOff(HttpClient& client, uint64_t at) : client_(client) { client_.SetCutOff(at); }
    ~CutOff() { client_.SetCutOff(0); }
    CutOff(const CutOff&) = delete;
    CutOff& operator=(const CutOff&) = delete;

private:
    HttpClient& client_;
};

// Sets a flag for as long as it lives.
class Busy {
public:
    explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
    ~Busy() { flag_ = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    bool& flag_;
};
}  // namespace

TUpdateForm::TUpdateForm(Texts& texts)
    : Form(L"UpdateForm", FormDesc{.caption = L"Updat Tarvel",
                                   .clientWidth = 392,
                                   .clientHeight = 266,
                                   .font = {.name = L"MS Sans Serif", .height = 13},
                                   .border = FormBorder::Single,
                                   .borderIcons = BorderIcon::SystemMenu | BorderIcon::Minimize,
                                   .position = FormPosition::ScreenCenter,
                                   .taskbarButton = true}),
      HiddenCheckMs(HiddenCheckBound()),
      texts_(texts),
      siteUrl_(SiteURL),
      updateUrl_(UpdateURL) {
    ActionUpdate.SetEnabled(false);
    CLBUpdateList.OnClickCheck = [this] { CLBUpdateListClickCheck(); };
    IdHTTP.Accept = L"text/html, */*";
    IdHTTP.UserAgent = L"Mozilla/3.0 (compatible; Indy Library)";
    IdHTTP.ContentType = L"text/html";
    // From the worker: the count for the window, and a note to show it.
    IdHTTP.OnWork = [this](uint64_t count) {
        bytesReceived_ = count;
        if (HWND window = Handle()) PostMessageW(window, WM_TRANSFER_PROGRESS, 0, 0);
    };
}

TUpdateForm::~TUpdateForm() = default;

void TUpdateForm::SetServerUrls(std::wstring siteUrl, std::wstring updateUrl) {
    siteUrl_ = std::move(siteUrl);
    updateUrl_ = std::move(updateUrl);
}

void TUpdateForm::FormCreate() {
    // The language alone, as Tarvel would take it: the file's, or a policy's. The
    // whole load would ask the shell for a missing screen saver.
    TTarvelSettings settings;
    settings.Language = IniFile(GetSettingsFileName())
                            .ReadString(SectionSettings, L"Language", GetDefaultLanguage());
    ApplyPolicyRows(SettingsTable(), CurrentPolicyKeys(), settings);
    ApplyLanguage(*this, LanguageFile(settings.Language));
    texts_.Switch(settings.Language);
    if (IsMachineWideInstallation()) {
        ActionCheckNew.SetEnabled(false);
        ActionUpdate.SetEnabled(false);
        SetStatus(texts_.Msg().UpdatesManaged);
    }
}

void TUpdateForm::FormShow() {
    const RECT first = StatusBar.PanelRect(0), second = StatusBar.PanelRect(1);
    ProgressBar.SetBounds(first.left + (first.right - first.left), first.top,
                          (second.right - second.left) - 2, first.bottom - first.top);
    // Runs only as the window becomes visible: in a silent run that found something,
    // this arms the one check after the hidden one, and no more.
    TimerCheck.SetEnabled(silentRun_);
}

LRESULT TUpdateForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TRANSFER_PROGRESS) {
        IdHTTPWork(bytesReceived_);
        return 0;
    }
    return Form::HandleMessage(message, wParam, lParam);
}

// Check and Update stay disabled while one lives: one transfer, or a whole update
// run with all its transfers. The outermost gives them back as they were (Update
// only while something is still checked).
class TUpdateForm::ButtonHold {
public:
    explicit ButtonHold(TUpdateForm& form) : form_(form) {
        if (form_.holds_++ > 0) return;
        form_.checkWas_ = form_.ActionCheckNew.Enabled();
        form_.updateWas_ = form_.ActionUpdate.Enabled();
        form_.ActionCheckNew.SetEnabled(false);
        form_.ActionUpdate.SetEnabled(false);
    }
    ~ButtonHold() {
        if (--form_.holds_ > 0) return;
        form_.ActionCheckNew.SetEnabled(form_.checkWas_);
        form_.ActionUpdate.SetEnabled(form_.updateWas_ && form_.checkedCount_ > 0);
    }
    ButtonHold(const ButtonHold&) = delete;
    ButtonHold& operator=(const ButtonHold&) = delete;

private:
    TUpdateForm& form_;
};

void TUpdateForm::RunTransfer(const std::function<void()>& transfer) {
    TransferJob job{&transfer, nullptr};
    bytesReceived_ = 0;
    // Disabled before the worker starts: no click may come while it runs.
    const ButtonHold hold(*this);
    transferring_ = true;
    UniqueHandle thread(CreateThread(nullptr, 0, TransferMain, &job, 0, nullptr));
    if (!thread) {
        transferring_ = false;
        ThrowLastError(L"Cannot start a transfer");
    }
    HANDLE handle = thread.get();
    bool answering = true;
    for (;;) {
        const DWORD woke = answering
                               ? MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_ALLINPUT)
                               : WaitForSingleObject(handle, INFINITE);
        if (woke == WAIT_OBJECT_0) break;
        if (woke == WAIT_FAILED) {
            // Cannot wait for messages too: only for the end.
            WaitForSingleObject(handle, INFINITE);
            break;
        }
        // Asked to quit: the transfer stops at its next read, and its end is all we wait for.
        if (answering && !ProcessMessages()) {
            answering = false;
            IdHTTP.Cancel();
        }
    }
    transferring_ = false;
    IdHTTPWork(bytesReceived_);
    if (job.failure) std::rethrow_exception(job.failure);
}

void TUpdateForm::FormClose() {
    // A transfer under way stops at its next read; its caller removes what it wrote.
    IdHTTP.Cancel();
    const std::wstring catalogue = GetAppDir() + UpdateFileName;
    // Gone already after most runs; anything else is worth a debugger line.
    for (const std::wstring& name : {catalogue, catalogue + CatalogueSignatureSuffix})
        TraceLastErrorIf(!DeleteFileW(name.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND,
                         L"catalogue deletion at close");
    // The window closes whatever fails here: a settings file that cannot be written
    // costs only the record of this run, and a window that refused to close would
    // keep a silent Updater, and its mutex, alive unseen.
    try {
        IniFile(GetSettingsFileName()).WriteDateTime(SectionUpdate, L"LastUpdate", NowAsDateTime());
    } catch (const TarvelError& error) {
        // Told only to a user who saw the window; a silent run that found nothing ends unseen.
        if (Visible())
            Application::Instance().ShowError(error.Message());
        else
            TraceSwallowedError(L"last update date");
    }
}

void TUpdateForm::TimerCheckTimer() {
    TimerCheck.SetEnabled(false);
    {
        // Unseen, a check may not keep the run (and its mutex) alive for long.
        std::optional<CutOff> bound;
        if (!Visible()) bound.emplace(IdHTTP, IdHTTP.Clock() + HiddenCheckMs);
        ActionCheckNew.Execute();
    }
    if (CLBUpdateList.Count() == 0)
        Close();
    else
        ShowInactive();  // it appears by itself: the user may be typing elsewhere
}

void TUpdateForm::ActionCloseExecute() {
    IdHTTP.Cancel();
    if (!transferring_) IdHTTP.Disconnect();
    Close();
}

void TUpdateForm::CLBUpdateListClickCheck() {
    const int index = CLBUpdateList.ItemIndex();
    if (index < 0 || index >= CLBUpdateList.Count()) return;
    if (CLBUpdateList.Checked(index)) {
        ++checkedCount_;
        // Update stays disabled while a transfer or an update run holds it.
        if (holds_ == 0) ActionUpdate.SetEnabled(true);
    } else if (--checkedCount_ <= 0) {
        ActionUpdate.SetEnabled(false);
    }
}

void TUpdateForm::IdHTTPWork(uint64_t workCount) {
    if (!downloading_) return;
    const double size = expectedSize_ > 0 ? expectedSize_ : 1;
    const double percent = static_cast<double>(workCount) / size * 100.0;
    ProgressBar.SetPosition(percent >= 100.0 ? 100 : static_cast<int>(percent + 0.5));
}

// ---- Check ------------------------------------------------------------------------------

void TUpdateForm::ActionCheckNewExecute() {
    if (running_) return;
    // The machine's administrators bring the new versions of an installation for
    // every user: nothing is fetched, nothing offered.
    if (IsMachineWideInstallation()) {
        CLBUpdateList.Clear();
        entries_.clear();
        checkedCount_ = 0;
        ActionUpdate.SetEnabled(false);
        SetStatus(texts_.Msg().UpdatesManaged);
        return;
    }
    downloading_ = false;
    CatalogueCheck check([this](const std::wstring& url, HANDLE file,
                                uint64_t maxBytes) { return IdHTTP.Get(url, file, maxBytes); },
                         siteUrl_, GetAppDir() + UpdateFileName, InstallationLayout::Current());
    check.RunTransfer = [this](const std::function<void()>& transfer) { RunTransfer(transfer); };
    check.OnProgress = [this](int percent) { ProgressBar.SetPosition(percent); };
    check.Basis = CatalogueBasis;
    std::optional<Busy> busy;
    check.OnBegin = [&] {
        busy.emplace(running_);
        CLBUpdateList.Clear();
        entries_.clear();
        ProcessMessages();
        if (Closed()) return false;
        IdHTTP.ResetCancel();
        checkedCount_ = 0;
        ProgressBar.SetPosition(0);
        SetStatus(texts_.Msg().CheckingNew);
        return true;
    };
    const CatalogueCheck::Result result = check.Run();
    for (const UpdateEntry& entry : result.entries) AddEntry(entry);
    using Outcome = CatalogueCheck::Outcome;
    switch (result.outcome) {
        case Outcome::CannotWrite:
        case Outcome::Stopped: return;
        case Outcome::NoCatalogueKey: SetStatus(texts_.Msg().NoCatalogueKey); return;
        case Outcome::NotTrusted: SetStatus(texts_.Msg().CatalogueNotTrusted); return;
        case Outcome::Outdated: SetStatus(texts_.Msg().CatalogueOutdated); return;
        case Outcome::Undated: SetStatus(texts_.Msg().CatalogueUndated); return;
        case Outcome::SerialAhead: SetStatus(texts_.Msg().CatalogueSerialAhead); return;
        case Outcome::FromTheFuture: SetStatus(texts_.Msg().CatalogueFromTheFuture); return;
        case Outcome::Expired: SetStatus(texts_.Msg().CatalogueExpired); return;
        case Outcome::CertificateRefused: SetStatus(texts_.Msg().CertificateRefused); return;
        case Outcome::NetworkError: SetStatus(texts_.Msg().NetworkError); return;
        case Outcome::EntriesFound:
            ProgressBar.SetPosition(0);
            SetStatus(texts_.Msg().Finished);
            ActionUpdate.SetEnabled(true);
            if (Visible()) FocusControl(ButtonUpdate);
            return;
        case Outcome::NothingNew:
            ProgressBar.SetPosition(0);
            ActionUpdate.SetEnabled(false);
            SetStatus(texts_.Msg().NoNewVersion);
            return;
    }
}

void TUpdateForm::AddEntry(const UpdateEntry& entry) {
    const int index = CLBUpdateList.AddItem(entry.text, true);
    CLBUpdateList.SetItemEnabled(index, entry.optional);
    entries_.push_back(entry);
    ++checkedCount_;
}

// ---- Update -----------------------------------------------------------------------------

void TUpdateForm::ActionUpdateExecute() {
    if (running_ || IsMachineWideInstallation()) return;
    // What it installs runs from the installation folder: never into one that
    // another user could change under it.
    if (OthersMayChangeFolder(GetAppDir())) {
        MessageBoxW(Handle(), texts_.Msg().FolderOthersMayChange.c_str(),
                    texts_.Msg().UpdaterTitle.c_str(), MB_OK | MB_ICONERROR);
        return;
    }
    Busy busy(running_);
    // For the whole run: between its files too.
    std::optional<ButtonHold> hold(std::in_place, *this);
    downloading_ = true;
    if (!Closed()) IdHTTP.ResetCancel();
    Installer installer(IdHTTP, texts_.Msg());
    installer.RunTransfer = [this](const std::function<void()>& transfer) {
        RunTransfer(transfer);
    };
    installer.UpdateUrl = updateUrl_;
    installer.CloseAnswerTimeoutMs = CloseAnswerTimeoutMs;
    installer.ProcessEndTimeoutMs = ProcessEndTimeoutMs;
    installer.OnInfo = [this](const std::wstring& text) { InfoBox(text); };
    installer.PlaceUpdater = [this](const std::wstring& target, UniqueFile held) {
        try {
            handOff_ = UpdaterHandOff::Place(ExtractFilePath(target), std::move(held));
            return true;
        } catch (const TarvelError&) {
            // The entry's line says it failed; the running Updater stays.
            TraceSwallowedError(L"new Updater put in place");
            return false;
        }
    };
    installer.ShouldStop = [this] {
        ProcessMessages();
        return Closed();
    };
    installer.OnDownloading = [this](const std::wstring& name) {
        SetStatus(texts_.Msg().Downloading + name + L"...");
    };
    const int count = std::min(CLBUpdateList.Count(), static_cast<int>(entries_.size()));
    for (int i = 0; i < count; ++i) {
        if (CLBUpdateList.Checked(i)) {
            ProgressBar.SetPosition(0);
            const UpdateEntry& entry = entries_[i];
            expectedSize_ = static_cast<int>(entry.expectedSize);
            const int outcome = installer.Install(entry);
            CLBUpdateList.SetItemText(
                i, entry.text + L" -> " +
                       (outcome == InstallOutcome::Failed ? texts_.Msg().UpdateFailure
                                                          : texts_.Msg().UpdateSuccess));
            if (outcome == InstallOutcome::UpdaterWaiting) {
                Close();
                return;
            }
            if (Closed()) return;
        }
        CLBUpdateList.SetItemEnabled(i, false);
    }
    hold.reset();
    SetStatus(texts_.Msg().Finished);
    ActionUpdate.SetEnabled(false);
}

void TUpdateForm::InfoBox(const std::wstring& text) {
    MessageBoxW(Handle(), text.c_str(), texts_.Msg().UpdaterTitle.c_str(),
                MB_OK | MB_ICONINFORMATION);
}
