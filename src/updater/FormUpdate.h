// The Updater's only window: Check fetches the signed catalogue and lists what is
// new, Update downloads the checked entries, verifies each against the catalogue
// and puts it in place, Close ends the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Action.h"
#include "Controls.h"
#include "HttpClient.h"
#include "IniFile.h"
#include "Timer.h"
#include "VersionInfo.h"

// Outcomes of InstallFile.
namespace InstallOutcome {
enum : int { Failed = 0, UpdaterWaiting = 1, TarvelRestarted = 2, Replaced = 3 };
}

class TUpdateForm : public Form {
public:
    TUpdateForm();
    ~TUpdateForm() override;

    Label LUpdateList{this, L"LUpdateList",
                      {.left = 16, .top = 10, .width = 360, .height = 20,
                       .text = L"Please select components to update:", .flags = Flag::FixedSize}};
    CheckListBox CLBUpdateList{this, L"CLBUpdateList",
                               {.left = 16, .top = 33, .width = 360, .height = 170, .tabOrder = 0,
                                .itemHeight = 16}};
    Button ButtonCheck{this, L"ButtonCheck",
                       {.left = 31, .top = 215, .width = 75, .height = 25, .tabOrder = 3},
                       &ActionCheckNew};
    Button ButtonUpdate{this, L"ButtonUpdate",
                        {.left = 159, .top = 215, .width = 75, .height = 25, .tabOrder = 1},
                        &ActionUpdate};
    Button ButtonCancel{this, L"ButtonCancel",
                        {.left = 288, .top = 215, .width = 75, .height = 25, .tabOrder = 2},
                        &ActionClose};
    ::ActionList ActionList{this, L"ActionList"};
    Action ActionCheckNew{this, L"ActionCheckNew", L"Ch&eck", [this] { ActionCheckNewExecute(); }};
    Action ActionUpdate{this, L"ActionUpdate", L"&Update", [this] { ActionUpdateExecute(); }};
    Action ActionClose{this, L"ActionClose", L"&Close", [this] { ActionCloseExecute(); }};
    ::StatusBar StatusBar{this, L"StatusBar", {}, {250, 142}};
    ::ProgressBar ProgressBar{this, L"ProgressBar", {.parent = &StatusBar}, 0, 100};
    HttpClient IdHTTP{this, L"IdHTTP"};
    Timer TimerCheck{this, L"TimerCheck", 1000, true, [this] { TimerCheckTimer(); }};

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void TimerCheckTimer();
    void ActionCheckNewExecute();
    void ActionUpdateExecute();
    void ActionCloseExecute();
    void CLBUpdateListClickCheck();
    void IdHTTPWork(uint64_t workCount);

    // Fetches the update folder's Remote into Target + ".tmp": true when a
    // non-empty body arrived. Throws when the temporary file cannot be created.
    bool DownloadFile(const std::wstring& remote, const std::wstring& target);
    // Downloads, verifies against expectedSha256 (and, for programs, their
    // signature) and puts the file in place; one of InstallOutcome.
    int InstallFile(const std::wstring& remote, const std::wstring& target,
                    const std::wstring& expectedSha256);

    // ---- Set by the program's entry ---------------------------------------------------
    // A silent run: the timer's check decides whether the window shows.
    void SetSilentRun(bool silent) { silentRun_ = silent; }
    // The Updater's own new file waits as "Updater.exe.tmp".
    bool UpdateSelf() const { return updateSelf_; }

    // ---- Where and how long (tests point these at a loopback server) ------------------
    // The catalogue's folder and the component files' folder, each ending in "/".
    void SetServerUrls(std::wstring siteUrl, std::wstring updateUrl);
    // How long a running Tarvel may take to answer the close message, and then to end.
    DWORD CloseAnswerTimeoutMs = 5000;
    DWORD ProcessEndTimeoutMs = 10000;

    bool Downloading() const { return downloading_; }
    int CheckedCount() const { return checkedCount_; }
    int ExpectedSize() const { return expectedSize_; }

    static constexpr uint64_t MaxCatalogueBytes = 1u << 20;
    static constexpr uint64_t MaxSignatureBytes = 4096;
    static constexpr uint64_t MaxComponentBytes = 256u << 20;

private:
    // Fetches the catalogue into file and its signature beside it: true when the
    // signature holds. Throws when a transfer fails.
    bool FetchCatalogue(UniqueFile& file);
    void EvaluateCatalogue(const IniFile& catalogue);
    void AddProgramEntry(const IniFile& catalogue, const wchar_t* section, const wchar_t* tag,
                         const wchar_t* fileName, const wchar_t* defaultTitle);
    void AddFileEntries(const IniFile& catalogue, const wchar_t* section, const wchar_t* tag,
                        bool compareDates);
    void AddEntry(const std::wstring& text, bool enabled);
    void SetStatus(const std::wstring& text) { StatusBar.SetPanelText(0, text); }
    void InfoBox(const std::wstring& text);
    int ReplaceTarvel(const std::wstring& target);

    std::unique_ptr<TVersionInfo> versionReader_;  // made by FormCreate, kept while the form lives
    std::wstring siteUrl_, updateUrl_;
    bool silentRun_ = false;
    bool updateSelf_ = false;
    bool downloading_ = false;
    bool running_ = false;  // a check or an Update run is under way
    int expectedSize_ = 1;
    int checkedCount_ = 0;
};

// The file name of Target is name, compared without regard to case.
bool TargetIs(const std::wstring& target, const wchar_t* name);
