#include "updater/FormUpdate.h"

#include <exception>

#include "base/Errors.h"
#include "base/MessagePump.h"
#include "foundation/Dates.h"
#include "foundation/LanguageFile.h"
#include "foundation/Locations.h"
#include "foundation/Messages.h"
#include "foundation/Paths.h"
#include "foundation/ProgramState.h"
#include "foundation/Settings.h"
#include "ui/Application.h"
#include "ui/Localize.h"
#include "updater/CatalogueRules.h"
#include "updater/Trust.h"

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
    : Form(L"UpdateForm",
           FormDesc{.caption = L"Updat Tarvel", .clientWidth = 392, .clientHeight = 266,
                    .font = {.name = L"MS Sans Serif", .height = 13},
                    .border = FormBorder::Single,
                    .borderIcons = BorderIcon::SystemMenu | BorderIcon::Minimize,
                    .position = FormPosition::ScreenCenter, .taskbarButton = true}),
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
    const std::wstring language =
        IniFile(GetSettingsFileName()).ReadString(SectionSettings, L"Language", GetDefaultLanguage());
    ApplyLanguage(*this, LanguageFile(language));
    texts_.Switch(language);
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

void TUpdateForm::RunTransfer(const std::function<void()>& transfer) {
    TransferJob job{&transfer, nullptr};
    bytesReceived_ = 0;
    UniqueHandle thread(CreateThread(nullptr, 0, TransferMain, &job, 0, nullptr));
    if (!thread) ThrowLastError(L"Cannot start a transfer");
    const bool checkWas = ActionCheckNew.Enabled(), updateWas = ActionUpdate.Enabled();
    transferring_ = true;
    ActionCheckNew.SetEnabled(false);
    ActionUpdate.SetEnabled(false);
    HANDLE handle = thread.get();
    bool answering = true;
    for (;;) {
        const DWORD woke = answering ? MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_ALLINPUT)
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
    ActionCheckNew.SetEnabled(checkWas);
    ActionUpdate.SetEnabled(updateWas && checkedCount_ > 0);
    IdHTTPWork(bytesReceived_);
    if (job.failure) std::rethrow_exception(job.failure);
}

void TUpdateForm::FormClose() {
    // A transfer under way stops at its next read; its caller removes what it wrote.
    IdHTTP.Cancel();
    const std::wstring catalogue = GetAppDir() + UpdateFileName;
    DeleteFileW(catalogue.c_str());
    DeleteFileW((catalogue + CatalogueSignatureSuffix).c_str());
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
    ActionCheckNew.Execute();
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
        // Update stays disabled while a transfer runs.
        if (!transferring_) ActionUpdate.SetEnabled(true);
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
    // A build without the publisher's key would refuse whatever it fetched: it
    // fetches nothing and says why, rather than blaming the network.
    if (!HasCatalogueKey()) {
        SetStatus(texts_.Msg().NoCatalogueKey);
        return;
    }
    downloading_ = false;
    const std::wstring local = GetAppDir() + UpdateFileName;
    UniqueFile file(CreateFileW(local.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    Busy busy(running_);
    CLBUpdateList.Clear();
    entries_.clear();
    ProcessMessages();
    if (Closed()) return;
    IdHTTP.ResetCancel();
    checkedCount_ = 0;
    ProgressBar.SetPosition(0);
    SetStatus(texts_.Msg().CheckingNew);
    bool trusted = false;
    try {
        bool valid = false;
        RunTransfer([&] { valid = FetchSignedCatalogue(IdHTTP, siteUrl_, file, local); });
        if (!valid) {
            // What did not pass the signature check must not feed a later Update run.
            file.reset();
            DeleteFileW(local.c_str());
            SetStatus(texts_.Msg().CatalogueNotTrusted);
            return;
        }
        trusted = true;
        const IniFile catalogue(local);
        const ProgramState state = ProgramState::Current();
        const uint64_t serial = CatalogueSerial(catalogue);
        if (!IsFreshCatalogue(serial, state.AcceptedCatalogueSerial())) {
            // Signed, but older than one seen before (or unable to say): a replay
            // must not bring older files back.
            file.reset();
            DeleteFileW(local.c_str());
            SetStatus(texts_.Msg().CatalogueOutdated);
            return;
        }
        try {
            state.RecordAcceptedCatalogueSerial(serial);
        } catch (const TarvelError&) {
            // This check may go on; only the record against later replays is lost.
            TraceSwallowedError(L"recording the accepted catalogue serial");
        }
        CatalogueEvaluator evaluator(InstallationLayout::Current());
        evaluator.OnEntry = [this](const UpdateEntry& entry) { AddEntry(entry); };
        evaluator.OnProgress = [this](int percent) { ProgressBar.SetPosition(percent); };
        evaluator.Evaluate(catalogue);
        SetStatus(texts_.Msg().Finished);
        ProgressBar.SetPosition(0);
        if (CLBUpdateList.Count() > 0) {
            ActionUpdate.SetEnabled(true);
            if (Visible()) FocusControl(ButtonUpdate);
        } else {
            ActionUpdate.SetEnabled(false);
            SetStatus(texts_.Msg().NoNewVersion);
        }
    } catch (const std::exception& error) {
        TraceSwallowedError(L"catalogue download");
        file.reset();
        // What did not pass the signature check must not feed a later Update run.
        if (!trusted) DeleteFileW(local.c_str());
        SetStatus(dynamic_cast<const CertificateRefused*>(&error) ? texts_.Msg().CertificateRefused
                                                                   : texts_.Msg().NetworkError);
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
    if (running_) return;
    Busy busy(running_);
    downloading_ = true;
    if (!Closed()) IdHTTP.ResetCancel();
    Installer installer(IdHTTP, texts_.Msg());
    installer.RunTransfer = [this](const std::function<void()>& transfer) { RunTransfer(transfer); };
    installer.UpdateUrl = updateUrl_;
    installer.CloseAnswerTimeoutMs = CloseAnswerTimeoutMs;
    installer.ProcessEndTimeoutMs = ProcessEndTimeoutMs;
    installer.OnInfo = [this](const std::wstring& text) { InfoBox(text); };
    installer.ShouldStop = [this] {
        ProcessMessages();
        return Closed();
    };
    installer.OnDownloading = [this](const std::wstring& name) { SetStatus(texts_.Msg().Downloading + name + L"..."); };
    const int count = std::min(CLBUpdateList.Count(), static_cast<int>(entries_.size()));
    for (int i = 0; i < count; ++i) {
        if (CLBUpdateList.Checked(i)) {
            ProgressBar.SetPosition(0);
            const UpdateEntry& entry = entries_[i];
            expectedSize_ = static_cast<int>(entry.expectedSize);
            const int outcome = installer.Install(entry);
            CLBUpdateList.SetItemText(
                i, entry.text + L" -> " +
                       (outcome == InstallOutcome::Failed ? texts_.Msg().UpdateFailure : texts_.Msg().UpdateSuccess));
            if (outcome == InstallOutcome::UpdaterWaiting) {
                updateSelf_ = true;
                Close();
                return;
            }
            if (Closed()) return;
        }
        CLBUpdateList.SetItemEnabled(i, false);
    }
    SetStatus(texts_.Msg().Finished);
    ActionUpdate.SetEnabled(false);
}

void TUpdateForm::InfoBox(const std::wstring& text) {
    MessageBoxW(Handle(), text.c_str(), texts_.Msg().UpdaterTitle.c_str(), MB_OK | MB_ICONINFORMATION);
}
