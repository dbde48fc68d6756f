#include "FormUpdate.h"

#include "Application.h"
#include "CatalogueRules.h"
#include "Errors.h"
#include "LanguageFile.h"
#include "Localize.h"
#include "MessagePump.h"
#include "Settings.h"
#include "Trust.h"
#include "Utilities.h"

namespace {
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

TUpdateForm::TUpdateForm()
    : Form(L"UpdateForm",
           FormDesc{.caption = L"Updat Tarvel", .clientWidth = 392, .clientHeight = 266,
                    .font = {.name = L"MS Sans Serif", .height = 13},
                    .border = FormBorder::Single,
                    .borderIcons = BorderIcon::SystemMenu | BorderIcon::Minimize,
                    .position = FormPosition::ScreenCenter, .taskbarButton = true}),
      siteUrl_(SiteURL),
      updateUrl_(UpdateURL) {
    ActionUpdate.SetEnabled(false);
    CLBUpdateList.OnClickCheck = [this] { CLBUpdateListClickCheck(); };
    IdHTTP.Accept = L"text/html, */*";
    IdHTTP.UserAgent = L"Mozilla/3.0 (compatible; Indy Library)";
    IdHTTP.ContentType = L"text/html";
    IdHTTP.OnWork = [this](uint64_t count) { IdHTTPWork(count); };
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
    LoadMessages(language);
}

void TUpdateForm::FormShow() {
    const RECT first = StatusBar.PanelRect(0), second = StatusBar.PanelRect(1);
    ProgressBar.SetBounds(first.left + (first.right - first.left), first.top,
                          (second.right - second.left) - 2, first.bottom - first.top);
    // Runs only as the window becomes visible: in a silent run that found something,
    // this arms the one check after the hidden one, and no more.
    TimerCheck.SetEnabled(silentRun_);
}

void TUpdateForm::FormClose() {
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
        if (Visible()) Application::Instance().ShowError(error.Message());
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
    IdHTTP.Disconnect();
    Close();
}

void TUpdateForm::CLBUpdateListClickCheck() {
    const int index = CLBUpdateList.ItemIndex();
    if (index < 0 || index >= CLBUpdateList.Count()) return;
    if (CLBUpdateList.Checked(index)) {
        ++checkedCount_;
        ActionUpdate.SetEnabled(true);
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
        SetStatus(MsgNoCatalogueKey);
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
    checkedCount_ = 0;
    ProgressBar.SetPosition(0);
    SetStatus(MsgCheckingNew);
    bool trusted = false;
    try {
        if (!FetchSignedCatalogue(IdHTTP, siteUrl_, file, local)) {
            // What did not pass the signature check must not feed a later Update run.
            DeleteFileW(local.c_str());
            SetStatus(MsgCatalogueNotTrusted);
            return;
        }
        trusted = true;
        CatalogueEvaluator evaluator(InstallationLayout::Current());
        evaluator.OnEntry = [this](const UpdateEntry& entry) { AddEntry(entry); };
        evaluator.OnProgress = [this](int percent) { ProgressBar.SetPosition(percent); };
        evaluator.Evaluate(IniFile(local));
        SetStatus(MsgFinished);
        ProgressBar.SetPosition(0);
        if (CLBUpdateList.Count() > 0) {
            ActionUpdate.SetEnabled(true);
            if (Visible()) FocusControl(ButtonUpdate);
        } else {
            ActionUpdate.SetEnabled(false);
            SetStatus(MsgNoNewVersion);
        }
    } catch (const std::exception&) {
        file.reset();
        // What did not pass the signature check must not feed a later Update run.
        if (!trusted) DeleteFileW(local.c_str());
        SetStatus(MsgNetworkError);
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
    Installer installer(IdHTTP);
    installer.UpdateUrl = updateUrl_;
    installer.CloseAnswerTimeoutMs = CloseAnswerTimeoutMs;
    installer.ProcessEndTimeoutMs = ProcessEndTimeoutMs;
    installer.OnInfo = [this](const std::wstring& text) { InfoBox(text); };
    installer.ShouldStop = [this] {
        ProcessMessages();
        return Closed();
    };
    installer.OnDownloading = [this](const std::wstring& name) { SetStatus(MsgDownloading + name + L"..."); };
    const int count = std::min(CLBUpdateList.Count(), static_cast<int>(entries_.size()));
    for (int i = 0; i < count; ++i) {
        if (CLBUpdateList.Checked(i)) {
            ProgressBar.SetPosition(0);
            const UpdateEntry& entry = entries_[i];
            expectedSize_ = static_cast<int>(entry.expectedSize);
            const int outcome = installer.Install(entry);
            CLBUpdateList.SetItemText(
                i, entry.text + L" -> " +
                       (outcome == InstallOutcome::Failed ? MsgUpdateFailure : MsgUpdateSuccess));
            if (outcome == InstallOutcome::UpdaterWaiting) {
                updateSelf_ = true;
                Close();
                return;
            }
            if (Closed()) return;
        }
        CLBUpdateList.SetItemEnabled(i, false);
    }
    SetStatus(MsgFinished);
    ActionUpdate.SetEnabled(false);
}

void TUpdateForm::InfoBox(const std::wstring& text) {
    MessageBoxW(Handle(), text.c_str(), MsgUpdaterTitle.c_str(), MB_OK | MB_ICONINFORMATION);
}
