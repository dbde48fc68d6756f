// The Updater's only window: Check fetches the signed catalogue and lists what the
// CatalogueEvaluator offers, Update hands the checked entries to the Installer,
// Close ends the program. The entries, not the list's texts, are the data.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "foundation/Messages.h"
#include "ui/Action.h"
#include "ui/Controls.h"
#include "ui/Timer.h"
#include "updater/CatalogueEvaluation.h"
#include "updater/CatalogueFreshness.h"
#include "updater/HttpClient.h"
#include "updater/Installer.h"
#include "updater/SelfUpdate.h"

class TUpdateForm : public Form {
public:
    // The Updater's texts: switched to the settings file's language when the window is made.
    explicit TUpdateForm(Texts& texts);
    ~TUpdateForm() override;

    // One component a line, as in the component table.
    // clang-format off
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
    // clang-format on
    HttpClient IdHTTP;
    // One component a line, as in the component table.
    // clang-format off
    Timer TimerCheck{this, L"TimerCheck", 1000, true, [this] { TimerCheckTimer(); }};
    // clang-format on

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void TimerCheckTimer();
    void ActionCheckNewExecute();
    void ActionUpdateExecute();
    void ActionCloseExecute();
    void CLBUpdateListClickCheck();
    void IdHTTPWork(uint64_t workCount);

    // ---- Set by the program's entry ---------------------------------------------------
    // A silent run: the timer's check decides whether the window shows.
    void SetSilentRun(bool silent) { silentRun_ = silent; }
    // The Updater's own new file is in place and held, waiting to be started.
    bool UpdateSelf() const { return static_cast<bool>(handOff_); }
    UpdaterHandOff TakeUpdaterHandOff() { return std::move(handOff_); }

    // ---- Where and how long (tests point these at a loopback server) ------------------
    // The catalogue's folder and the component files' folder, each ending in "/".
    void SetServerUrls(std::wstring siteUrl, std::wstring updateUrl);
    // How long a running Tarvel may take to answer the close message, and then to end.
    DWORD CloseAnswerTimeoutMs = 5000;
    DWORD ProcessEndTimeoutMs = 10000;
    // The clock, minimum serial and key id catalogues are judged against.
    FreshnessBasis CatalogueBasis = FreshnessBasis::ThisRelease();
    // All the transfers of a silent run's hidden check end within this (on
    // IdHTTP's clock); a wait for the server may outlast it by the request's
    // time-out at most, so the hidden part ends within 2 minutes whatever the
    // server does.
    static constexpr uint64_t DefaultHiddenCheckMs = 60000;
    uint64_t HiddenCheckMs;

    bool Downloading() const { return downloading_; }
    // A transfer runs on the worker thread (Check and Update are disabled meanwhile,
    // and for the whole of an update run).
    bool Transferring() const { return transferring_; }
    int CheckedCount() const { return checkedCount_; }
    int ExpectedSize() const { return expectedSize_; }

    static constexpr uint64_t MaxCatalogueBytes = ::MaxCatalogueBytes;
    static constexpr uint64_t MaxSignatureBytes = ::MaxSignatureBytes;
    static constexpr uint64_t MaxComponentBytes = Installer::MaxComponentBytes;

    // Lists entry, checked (and fixed when it is not optional).
    void AddEntry(const UpdateEntry& entry);
    // The entries of the last check, one for each of the list's items.
    const std::vector<UpdateEntry>& Entries() const { return entries_; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    Texts& texts_;
    // Runs transfer on a worker thread while this thread keeps handling the
    // window's messages; returns when it has ended and rethrows what it threw.
    void RunTransfer(const std::function<void()>& transfer);
    void SetStatus(const std::wstring& text) { StatusBar.SetPanelText(0, text); }
    void InfoBox(const std::wstring& text);

    std::vector<UpdateEntry> entries_;
    std::wstring siteUrl_, updateUrl_;
    bool silentRun_ = false;
    UpdaterHandOff handOff_;
    bool downloading_ = false;
    bool running_ = false;  // a check or an Update run is under way
    bool transferring_ = false;
    class ButtonHold;
    int holds_ = 0;  // ButtonHolds alive
    bool checkWas_ = true, updateWas_ = false;
    std::atomic<uint64_t> bytesReceived_{0};  // of the transfer under way, set by the worker
    int expectedSize_ = 1;
    int checkedCount_ = 0;
};
