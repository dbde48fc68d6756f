#include "FormUpdate.h"

#include "Application.h"
#include "Errors.h"
#include "LanguageFile.h"
#include "Localize.h"
#include "MessagePump.h"
#include "Settings.h"
#include "Trust.h"

namespace {
constexpr wchar_t TagUpdater[] = L"[U]";
constexpr wchar_t TagTarvel[] = L"[E]";
constexpr wchar_t TagLanguage[] = L"[L]";
constexpr wchar_t TagMusic[] = L"[M]";
constexpr wchar_t TagMusicInfo[] = L"[I]";
constexpr wchar_t TagHelp[] = L"[H]";
constexpr wchar_t TagScreenSaver[] = L"[S]";
constexpr wchar_t SignatureSuffix[] = L".sig";

// Where a file entry lies in the installation; name is the catalogue's key.
std::wstring LocalPath(const std::wstring& tag, const std::wstring& name) {
    if (tag == TagLanguage) return GetLanguageDir() + name;
    if (tag == TagMusic) return GetMusicDir() + name;
    if (tag == TagMusicInfo) return GetMusicInfoDir() + name;
    if (tag == TagHelp) return GetHelpDir() + name + L"\\Help.chm";
    if (tag == TagScreenSaver) return GetScreenSaverDir() + name;
    return GetAppDir() + name;
}

// ... and below the server's update folder.
std::wstring RemotePath(const std::wstring& tag, const std::wstring& name) {
    if (tag == TagLanguage) return L"Language/" + name;
    if (tag == TagMusic) return L"Music/" + name;
    if (tag == TagMusicInfo) return L"Music/Info/" + name;
    if (tag == TagHelp) return L"Help/" + name + L"/Help.chm";
    if (tag == TagScreenSaver) return L"Screen Saver/" + name;
    return name;
}

const wchar_t* CategorySection(const std::wstring& tag) {
    if (tag == TagLanguage) return SectionLanguage;
    if (tag == TagMusic) return SectionMusic;
    if (tag == TagMusicInfo) return SectionMusicInfo;
    if (tag == TagHelp) return SectionHelp;
    if (tag == TagScreenSaver) return SectionScreenSaver;
    return tag == TagUpdater ? SectionUpdater : SectionTarvel;
}

// One level only: the folder above must exist.
void EnsureFolder(const std::wstring& folder) {
    if (DirectoryExists(folder)) return;
    if (!CreateDirectoryW(folder.c_str(), nullptr)) throw TarvelError(MsgCreateError + folder);
}

bool EndsWithText(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() && SameText(text.substr(text.size() - end.size()), end);
}

bool IsProgramFile(const std::wstring& path) {
    return EndsWithText(path, L".exe") || EndsWithText(path, L".scr");
}

bool HashMatches(const std::wstring& file, const std::wstring& expected) {
    if (expected.empty()) return false;
    try {
        return SameText(FileSha256(file), expected);
    } catch (const TarvelError&) {
        return false;
    }
}

// In one step: either the new file is in place or the old one still is.
bool ReplaceAtomically(const std::wstring& from, const std::wstring& to) {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool StartHidden(const std::wstring& program) {
    return StartProgram(L"\"" + program + L"\"", L"", SW_HIDE);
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

bool TargetIs(const std::wstring& target, const wchar_t* name) {
    return SameText(ExtractFileName(target), name);
}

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
    versionReader_ = std::make_unique<TVersionInfo>(this);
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
    DeleteFileW((catalogue + SignatureSuffix).c_str());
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
    ProcessMessages();
    if (Closed()) return;
    checkedCount_ = 0;
    ProgressBar.SetPosition(0);
    SetStatus(MsgCheckingNew);
    bool trusted = false;
    try {
        if (!FetchCatalogue(file)) {
            // What did not pass the signature check must not feed a later Update run.
            DeleteFileW(local.c_str());
            SetStatus(MsgCatalogueNotTrusted);
            return;
        }
        trusted = true;
        ProgressBar.SetPosition(40);
        EvaluateCatalogue(IniFile(local));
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

bool TUpdateForm::FetchCatalogue(UniqueFile& file) {
    const std::wstring local = GetAppDir() + UpdateFileName;
    const std::wstring signature = local + SignatureSuffix;
    IdHTTP.Get(siteUrl_ + UpdateFileName, file.get(), MaxCatalogueBytes);
    file.reset();
    bool valid = false;
    {
        UniqueFile sig(CreateFileW(signature.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!sig) throw TarvelError(L"Cannot create file " + signature);
        try {
            IdHTTP.Get(siteUrl_ + UpdateFileName + SignatureSuffix, sig.get(), MaxSignatureBytes);
            sig.reset();
            valid = VerifyCatalogueSignature(local, signature);
        } catch (...) {
            sig.reset();
            DeleteFileW(signature.c_str());
            throw;
        }
    }
    DeleteFileW(signature.c_str());
    return valid;
}

void TUpdateForm::EvaluateCatalogue(const IniFile& catalogue) {
    AddProgramEntry(catalogue, SectionUpdater, TagUpdater, UpdaterFileName, L"Updater");
    ProgressBar.SetPosition(50);
    AddProgramEntry(catalogue, SectionTarvel, TagTarvel, TarvelFileName, L"Tarvel");
    ProgressBar.SetPosition(60);
    AddFileEntries(catalogue, SectionLanguage, TagLanguage, true);
    ProgressBar.SetPosition(70);
    AddFileEntries(catalogue, SectionMusic, TagMusic, false);
    AddFileEntries(catalogue, SectionMusicInfo, TagMusicInfo, true);
    ProgressBar.SetPosition(80);
    AddFileEntries(catalogue, SectionHelp, TagHelp, true);
    ProgressBar.SetPosition(90);
    AddFileEntries(catalogue, SectionScreenSaver, TagScreenSaver, false);
    ProgressBar.SetPosition(100);
}

void TUpdateForm::AddProgramEntry(const IniFile& catalogue, const wchar_t* section,
                                  const wchar_t* tag, const wchar_t* fileName,
                                  const wchar_t* defaultTitle) {
    versionReader_->GetInfo(GetAppDir() + fileName);
    const std::wstring installed = versionReader_->FileVersion();
    const std::wstring offered = catalogue.ReadString(section, L"Version", installed);
    const std::wstring title = catalogue.ReadString(section, L"Title", defaultTitle);
    if (IsNewerVersion(installed, offered)) AddEntry(tag + title + L" -> " + offered, false);
}

void TUpdateForm::AddFileEntries(const IniFile& catalogue, const wchar_t* section,
                                 const wchar_t* tag, bool compareDates) {
    for (const std::wstring& name : catalogue.ReadSectionKeys(section)) {
        const std::wstring path = LocalPath(tag, name);
        if (!FileExists(path)) {
            AddEntry(tag + name, true);
        } else if (compareDates) {
            const double modified = ReadModifiedUtc(catalogue.ReadString(name, L"Modified", L""));
            // A newer copy of an installed language is always fetched.
            if (IsLaterByOneMs(modified, GetFileDateTimeUtc(path)))
                AddEntry(tag + name, std::wstring(tag) != TagLanguage);
        }
    }
}

void TUpdateForm::AddEntry(const std::wstring& text, bool enabled) {
    const int index = CLBUpdateList.AddItem(text, true);
    CLBUpdateList.SetItemEnabled(index, enabled);
    ++checkedCount_;
}

// ---- Update -----------------------------------------------------------------------------

void TUpdateForm::ActionUpdateExecute() {
    if (running_) return;
    Busy busy(running_);
    downloading_ = true;
    const IniFile catalogue(GetAppDir() + UpdateFileName);
    for (int i = 0; i < CLBUpdateList.Count(); ++i) {
        if (CLBUpdateList.Checked(i)) {
            ProgressBar.SetPosition(0);
            const std::wstring text = CLBUpdateList.ItemText(i);
            const std::wstring tag = text.substr(0, 3);
            const bool program = tag == TagUpdater || tag == TagTarvel;
            const std::wstring section = CategorySection(tag);
            const std::wstring name =
                program ? catalogue.ReadString(section, L"FileName", L"") : text.substr(3);
            expectedSize_ = catalogue.ReadInteger(section, program ? L"FileSize" : name, 1);
            int outcome = InstallOutcome::Failed;
            if (IsPlainName(name)) {
                if (tag == TagMusicInfo) EnsureFolder(GetMusicInfoDir());
                if (tag == TagHelp) EnsureFolder(GetHelpDir() + name);
                SetStatus(MsgDownloading + name + L"...");
                // The hash stands in the section named like the file's key, or in
                // the program's own section.
                outcome = InstallFile(RemotePath(tag, name), LocalPath(tag, name),
                                      catalogue.ReadString(program ? section : name, L"SHA256", L""));
            }
            CLBUpdateList.SetItemText(
                i, text + L" -> " + (outcome == InstallOutcome::Failed ? MsgUpdateFailure : MsgUpdateSuccess));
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

bool TUpdateForm::DownloadFile(const std::wstring& remote, const std::wstring& target) {
    const std::wstring temporary = target + L".tmp";
    UniqueFile file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        throw TarvelError(L"Cannot create file " + temporary + L". " + SystemErrorText(GetLastError()));
    bool received = false;
    try {
        ProcessMessages();
        if (!Closed()) received = IdHTTP.Get(updateUrl_ + remote, file.get(), MaxComponentBytes) > 0;
    } catch (const std::exception&) {
        received = false;
    }
    file.reset();
    if (!received) DeleteFileW(temporary.c_str());
    return received;
}

int TUpdateForm::InstallFile(const std::wstring& remote, const std::wstring& target,
                             const std::wstring& expectedSha256) {
    const std::wstring temporary = target + L".tmp";
    if (!DownloadFile(remote, target)) return InstallOutcome::Failed;
    if (!HashMatches(temporary, expectedSha256) ||
        (IsProgramFile(target) && !IsTrustedProgram(temporary, GetExeFileName()))) {
        DeleteFileW(temporary.c_str());
        return InstallOutcome::Failed;
    }
    if (TargetIs(target, UpdaterFileName)) {
        InfoBox(MsgUpdateUpdaterFirst);
        return InstallOutcome::UpdaterWaiting;
    }
    if (TargetIs(target, TarvelFileName)) return ReplaceTarvel(target);
    return ReplaceAtomically(temporary, target) ? InstallOutcome::Replaced : InstallOutcome::Failed;
}

int TUpdateForm::ReplaceTarvel(const std::wstring& target) {
    const std::wstring temporary = target + L".tmp";
    bool closedTarvel = false;
    if (HWND window = FindWindowW(L"TApplication", L"Tarvel")) {
        InfoBox(MsgRestartTarvel);
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
        // A Tarvel that hangs, or shows a box while it closes, must not hang us:
        // no answer in time counts as a refusal.
        DWORD_PTR answer = 1;
        if (!SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, CloseAnswerTimeoutMs,
                                 &answer) ||
            answer != 0) {
            DeleteFileW(temporary.c_str());
            return InstallOutcome::Failed;
        }
        closedTarvel = true;
        // A new Tarvel started while the old one still holds its mutex would end at once.
        if (process) WaitForSingleObject(process.get(), ProcessEndTimeoutMs);
    }
    if (ReplaceAtomically(temporary, target))
        return StartHidden(target) ? InstallOutcome::TarvelRestarted : InstallOutcome::Failed;
    DeleteFileW(temporary.c_str());
    // The user is never left without Tarvel.
    if (closedTarvel) StartHidden(target);
    return InstallOutcome::Failed;
}

void TUpdateForm::InfoBox(const std::wstring& text) {
    MessageBoxW(Handle(), text.c_str(), MsgUpdaterTitle.c_str(), MB_OK | MB_ICONINFORMATION);
}
