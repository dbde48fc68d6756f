// The real, signed Updater.exe and Tarvel.exe against a real web server (nginx on
// the build's loopback update origin) serving what the publisher's tool makes from
// this build's installation folder, with programs one build number higher.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "about/VersionInfo.h"
#include "foundation/Dates.h"
#include "foundation/Identity.h"
#include "foundation/IniFile.h"
#include "base/Handles.h"
#include "foundation/LogonEntry.h"
#include "tests/e2e/UpdateSite.h"
#include "tests/support/TestSupport.h"

namespace {

using test::Child;
using test::ControlState;
using test::Entries;
using test::Joined;
using test::Narrow;
using test::StateOf;
using test::UpdaterWindow;
using test::Widen;

// nginx for the whole program, on the port the build's Updater asks.
const test::UpdateSite site("update-e2e", UPDATE_PORT);

const auto* const webServer = ::testing::AddGlobalTestEnvironment(new test::ServedSite(site));

enum class SiteKind {
    Same,
    NewComponents,
    NextTarvel,
    NextUpdater,
    TamperedTarvel,
    ForgedCatalogue,
    SlowMusic,
    ExpiredTarvel,
    ExpiredStampedTarvel,
    RekeyedTarvel,
    HostileContent
};

// Publishes the installation folder (with the next programs, as asked) as the site.
void Publish(SiteKind kind) {
    static const char* const names[] = {
        "same", "components", "tarvel",          "updater", "tampered", "forged",
        "slow", "expired",    "expired-stamped", "rekeyed", "content"};
    site.Publish(names[static_cast<int>(kind)]);
}

std::wstring PublishedFile(const std::wstring& path) { return site.PublishedFile(path); }
int RequestsFor(const std::string& path) { return site.RequestsFor(path); }
int CatalogueRequests() { return site.CatalogueRequests(); }
int FileRequests() { return site.FileRequests(); }

std::wstring FileVersion(const std::wstring& path) {
    TVersionInfo info(nullptr);
    info.GetInfo(path);
    return info.FileVersion();
}

// Waits for the process to end; seen tells whether a window of it was visible in
// the meantime (looked for while it runs: once it has ended, none can show).
bool EndsWithin(const test::Process& process, int timeoutMs, bool& seen) {
    return test::WaitUntil(
        [&] {
            for (HWND w : test::FindTopWindows(L"", L"", process.id))
                seen = seen || IsWindowVisible(w);
            return !process.Running();
        },
        timeoutMs);
}

std::vector<DWORD> UpdaterProcesses() { return test::ProcessesNamed(L"Updater.exe"); }

// Why a started Tarvel shows no window: ended (another one holds the instance) or not.
std::string TarvelStartFailure(const test::Process& tarvel) {
    if (!tarvel.handle) return "Tarvel could not be started";
    std::string why = tarvel.Running() ? "Tarvel runs without its window"
                                       : "Tarvel ended with " + std::to_string(tarvel.ExitCode());
    for (DWORD pid : test::ProcessesNamed(L"Tarvel.exe"))
        if (pid != tarvel.id) why += "; another Tarvel.exe runs: " + std::to_string(pid);
    return why;
}

// ---- The Updater's window, seen from outside ---------------------------------------

HWND WaitForUpdaterWindow(DWORD pid, int timeoutMs = 20000) {
    HWND found = nullptr;
    test::WaitUntil([&] { return (found = UpdaterWindow(pid)) != nullptr; }, timeoutMs);
    return found;
}

void ClickButton(HWND form, const wchar_t* caption) {
    HWND button = Child(form, L"Button", caption);
    ASSERT_NE(button, nullptr) << Narrow(caption);
    ASSERT_TRUE(IsWindowEnabled(button)) << Narrow(caption);
    test::ClickCentre(button);
}

// The entries once the window shows them all and lets the user go on: after a
// silent run's second check, or after the user's Check.
bool WaitForEntries(HWND form, size_t count, int catalogueRequests) {
    return test::WaitUntil(
        [&] {
            return CatalogueRequests() >= catalogueRequests && Entries(form).size() == count &&
                   IsWindowEnabled(Child(form, L"Button", L"&Update"));
        },
        20000);
}

bool AllEnded(const std::vector<std::wstring>& entries, const std::wstring& ending) {
    return !entries.empty() &&
           std::all_of(entries.begin(), entries.end(), [&](const std::wstring& e) {
               return e.size() > ending.size() &&
                      e.compare(e.size() - ending.size(), ending.size(), ending) == 0;
           });
}

// Answers the Updater's information box with its OK button; returns its text.
std::wstring AnswerBox(DWORD pid, const std::string& screenshot) {
    HWND box = test::WaitForMessageBox(pid, 30000);
    if (!box) return L"";
    const test::MessageBoxContents shown = test::ReadMessageBox(box);
    test::Screenshot(screenshot);
    test::ClickCentre(GetDlgItem(box, IDOK));
    if (!test::WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000))
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    return shown.caption + L": " + shown.text;
}

class UpdaterEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { test::Xdo("mousemove 500 400"); }
    void TearDown() override {
        for (DWORD pid : UpdaterProcesses()) test::KillProcess(pid);
        for (HWND w : test::FindTopWindows(identity::ApplicationClass, identity::TarvelTitle))
            test::KillProcess(test::ProcessOf(w));
        RegDeleteKeyValueW(HKEY_CURRENT_USER, RunKeyPath, L"Tarvel.exe");
        if (serverStopped) ServeAgain();
    }
    // Stops the web server and shows that nothing answers on its port any more: a
    // "no server" case must not run against one. The server comes back at the end.
    void StopServer() {
        serverStopped = true;
        site.Stop();
    }
    // (After a test's own server, with another certificate or a drip, has gone.)
    void ServeAgain() {
        serverStopped = false;
        site.Stop();
        site.Serve();
    }
    // A copy of the installation folder at folder (below the temporary one).
    void Install(const std::wstring& folder = L"") {
        install = dir.Path() + folder;
        test::CopyTree(test::DistDir(), install);
    }
    std::wstring SettingsPath() const { return test::UserSettingsFile(install); }
    void WriteSettings(const std::string& text) { test::WriteFileBytes(SettingsPath(), text); }
    std::string Settings() const { return test::ReadFileBytes(SettingsPath()); }
    test::Process StartUpdater(const std::wstring& arguments = L"") {
        return test::StartProcess(install + L"Updater.exe", arguments);
    }
    // What every run leaves: no catalogue, and the day of the run as LastUpdate.
    void ExpectRunRecorded() const {
        EXPECT_FALSE(test::PathExists(install + L"Update.ini"));
        std::wstring text(64, L'\0');
        text.resize(GetPrivateProfileStringW(L"Update", L"LastUpdate", L"", text.data(), 64,
                                             SettingsPath().c_str()));
        double when = 0;
        ASSERT_TRUE(TextToDateTime(text, when)) << Narrow(text);
        EXPECT_LT(NowAsDateTime() - when, 0.01) << Narrow(text);
    }

    // The installation's files, but for what every run changes: its record in the
    // settings file, the catalogue it kept.
    std::map<std::wstring, std::string> InstalledFiles() const {
        std::map<std::wstring, std::string> files = test::FilesBelow(install);
        for (auto it = files.begin(); it != files.end();)
            it = (it->first.rfind(L"Tarvel - ", 0) == 0 || it->first == L"Tarvel.ini" ||
                  it->first == L"Update.ini")
                     ? files.erase(it)
                     : std::next(it);
        return files;
    }
    // A value of the accepted serial's section in the settings file.
    std::wstring AcceptedState(const wchar_t* key) const {
        std::wstring text(64, L'\0');
        text.resize(GetPrivateProfileStringW(L"UpdateCatalogue", key, L"", text.data(), 64,
                                             SettingsPath().c_str()));
        return text;
    }
    // The served catalogue's serial.
    static std::wstring CatalogueSerialPublished() {
        const std::wstring catalogue = site.DirWin() + L"site\\Tarvel3\\Update.ini";
        std::wstring text(64, L'\0');
        text.resize(GetPrivateProfileStringW(L"Catalogue", L"Serial", L"", text.data(), 64,
                                             catalogue.c_str()));
        return text;
    }
    // Check in the open window until the status reads text after one more catalogue request.
    static bool CheckSays(HWND form, HWND status, const std::wstring& text) {
        const int before = CatalogueRequests();
        ClickButton(form, L"Ch&eck");
        return test::WaitUntil(
            [&] {
                return CatalogueRequests() > before && test::WindowTextOf(status) == text &&
                       IsWindowEnabled(Child(form, L"Button", L"Ch&eck"));
            },
            20000);
    }

    test::TempDir dir;
    std::wstring install;
    bool serverStopped = false;
};

// ISO 8601 UTC for a moment days from now, or days from a serial's time.
std::string IsoUtc(FILETIME at, double days) {
    ULARGE_INTEGER ticks{{at.dwLowDateTime, at.dwHighDateTime}};
    ticks.QuadPart += static_cast<ULONGLONG>(static_cast<LONGLONG>(days * 864000000000.0));
    const FILETIME moved{ticks.LowPart, ticks.HighPart};
    SYSTEMTIME st{};
    FileTimeToSystemTime(&moved, &st);
    char text[32];
    snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02uZ", st.wYear, st.wMonth, st.wDay,
             st.wHour, st.wMinute, st.wSecond);
    return text;
}
std::string IsoFromNow(double days) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return IsoUtc(now, days);
}
std::string IsoFromSerial(const std::string& serial, double days) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(std::stoi(serial.substr(0, 4)));
    st.wMonth = static_cast<WORD>(std::stoi(serial.substr(4, 2)));
    st.wDay = static_cast<WORD>(std::stoi(serial.substr(6, 2)));
    st.wHour = static_cast<WORD>(std::stoi(serial.substr(8, 2)));
    st.wMinute = static_cast<WORD>(std::stoi(serial.substr(10, 2)));
    st.wSecond = static_cast<WORD>(std::stoi(serial.substr(12, 2)));
    FILETIME at{};
    SystemTimeToFileTime(&st, &at);
    return IsoUtc(at, days);
}

TEST_F(UpdaterEndToEnd, SilentRunShowsWhatIsNewAndInstallsItOnUpdate) {
    // The server has a language this installation lacks; the user deleted a piece of music.
    Publish(SiteKind::NewComponents);
    Install();
    const std::wstring language = L"Deutsch - 1031.ini", music = L"Gentle Rain.wav";
    ASSERT_FALSE(test::PathExists(install + L"Language\\" + language));
    ASSERT_TRUE(DeleteFileW((install + L"Music\\" + music).c_str()));
    WriteSettings("[Settings]\r\nAutoUpdate=0\r\n[Update]\r\nLastUpdate=1\r\n");
    const int before = CatalogueRequests();

    test::Process updater = StartUpdater(L"/silent");
    HWND form = WaitForUpdaterWindow(updater.id);
    ASSERT_NE(form, nullptr) << "the silent run did not show what it found";
    // Showing the window checks once more; then the user may go on.
    ASSERT_TRUE(WaitForEntries(form, 2, before + 2)) << Joined(Entries(form));
    EXPECT_EQ(Entries(form), (std::vector<std::wstring>{L"[L]" + language, L"[M]" + music}));
    test::Screenshot("updater-found");

    ClickButton(form, L"&Update");
    ASSERT_TRUE(test::WaitUntil([&] { return AllEnded(Entries(form), L" -> Success!"); }, 30000))
        << Joined(Entries(form));
    test::Screenshot("updater-installed");
    EXPECT_EQ(test::ReadFileBytes(install + L"Language\\" + language),
              test::ReadFileBytes(PublishedFile(L"Language\\" + language)));
    EXPECT_EQ(test::ReadFileBytes(install + L"Music\\" + music),
              test::ReadFileBytes(PublishedFile(L"Music\\" + music)));
    EXPECT_EQ(StateOf(form, L"Button", L"&Update"), ControlState::Disabled);
    EXPECT_FALSE(test::PathExists(install + L"Music\\" + music + L".tmp"));

    ClickButton(form, L"&Close");
    ASSERT_TRUE(updater.WaitForExit(15000));
    ExpectRunRecorded();
}

// Whoever holds only the catalogue key can bring data, not active content: the
// catalogue they sign lists a help file (compiled help runs script in the help
// viewer) and a playlist naming a share on another host beside a language and a
// piece of mp3 music. The language and the music are installed; the help and the
// playlist are never offered, never fetched, never installed.
TEST_F(UpdaterEndToEnd, TheCatalogueKeyAloneInstallsDataButNoHelpAndNoPlaylist) {
    Publish(SiteKind::HostileContent);
    Install();
    WriteSettings("[Settings]\r\nAutoUpdate=0\r\n");
    const std::wstring language = L"Deutsch - 1031.ini", music = L"Rain.mp3";
    const std::wstring help = install + L"Help\\1033\\Help.chm";
    const std::string helpBefore = test::ReadFileBytes(help);
    ASSERT_FALSE(helpBefore.empty()) << "the installation has no guide to replace";
    // What the server offers for them, under the signed catalogue.
    ASSERT_TRUE(test::PathExists(PublishedFile(L"Help\\1033\\Help.chm")));
    ASSERT_TRUE(test::PathExists(PublishedFile(L"Music\\List.m3u")));
    const int files = FileRequests();

    test::Process updater = StartUpdater();
    HWND form = WaitForUpdaterWindow(updater.id);
    ASSERT_NE(form, nullptr);
    const int before = CatalogueRequests();
    ClickButton(form, L"Ch&eck");
    ASSERT_TRUE(WaitForEntries(form, 2, before + 1)) << Joined(Entries(form));
    EXPECT_EQ(Entries(form), (std::vector<std::wstring>{L"[L]" + language, L"[M]" + music}));
    ClickButton(form, L"&Update");
    ASSERT_TRUE(test::WaitUntil([&] { return AllEnded(Entries(form), L" -> Success!"); }, 30000))
        << Joined(Entries(form));
    test::Screenshot("updater-data-without-help");
    EXPECT_EQ(test::ReadFileBytes(install + L"Language\\" + language),
              test::ReadFileBytes(PublishedFile(L"Language\\" + language)));
    EXPECT_EQ(test::ReadFileBytes(install + L"Music\\" + music),
              test::ReadFileBytes(PublishedFile(L"Music\\" + music)));
    EXPECT_EQ(test::ReadFileBytes(help), helpBefore);
    EXPECT_FALSE(test::PathExists(install + L"Music\\List.m3u"));
    EXPECT_EQ(site.RequestsStartingWith("/Tarvel3/Update/Help/"), 0);
    EXPECT_EQ(RequestsFor("/Tarvel3/Update/Music/List.m3u"), 0);
    EXPECT_EQ(FileRequests(), files + 2);
    ClickButton(form, L"&Close");
    ASSERT_TRUE(updater.WaitForExit(15000));
    ExpectRunRecorded();
}

// A silent run that finds nothing ends without ever showing a window.
struct UnseenCase {
    const char* name;
    bool serverUp;
};

class SilentRunEndsUnseen : public UpdaterEndToEnd,
                            public ::testing::WithParamInterface<UnseenCase> {};

TEST_P(SilentRunEndsUnseen, AndRecordsTheRun) {
    Publish(SiteKind::Same);
    Install();
    WriteSettings("[Settings]\r\nAutoUpdate=0\r\n[Update]\r\nLastUpdate=1\r\n");
    if (!GetParam().serverUp) {
        ASSERT_NO_FATAL_FAILURE(StopServer());
    }
    const int before = CatalogueRequests();

    test::Process updater = StartUpdater(L"/silent");
    bool seen = false;
    const bool ended = EndsWithin(updater, 30000, seen);
    if (!GetParam().serverUp) ServeAgain();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(seen);
    EXPECT_EQ(updater.ExitCode(), 0u);
    if (GetParam().serverUp) {
        EXPECT_EQ(CatalogueRequests(), before + 1);
    }
    ExpectRunRecorded();
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentRunEndsUnseen,
                         ::testing::Values(UnseenCase{"NothingNew", true},
                                           UnseenCase{"NoServer", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The program the user is typing into while a silent run finds something: a
// window of this test process that takes keys.
class TypingWindow {
public:
    TypingWindow()
        : window_(CreateWindowExW(0, L"EDIT", L"Typing elsewhere",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN,
                                  40, 40, 300, 150, nullptr, nullptr, GetModuleHandleW(nullptr),
                                  nullptr)) {}
    HWND Handle() const { return window_.get(); }
    std::wstring Text() const { return test::WindowTextOf(window_.get()); }

private:
    UniqueHWnd window_;
};

TEST_F(UpdaterEndToEnd, SilentRunThatFindsSomethingChecksTwiceAndLeavesTheKeyboardAlone) {
    Publish(SiteKind::NewComponents);
    Install();
    WriteSettings("[Settings]\r\nAutoUpdate=0\r\n[Update]\r\nLastUpdate=1\r\n");
    TypingWindow typing;
    ASSERT_NE(typing.Handle(), nullptr);
    SetForegroundWindow(typing.Handle());
    ASSERT_TRUE(test::PumpUntil([&] { return test::HasKeyboard(typing.Handle()); }, 10000));
    const int catalogues = CatalogueRequests(), signatures = RequestsFor("/Tarvel3/Update.ini.sig"),
              files = FileRequests();
    const ULONGLONG started = GetTickCount64();

    test::Process updater = StartUpdater(L"/silent");
    HWND form = nullptr;
    // This thread pumps while it waits: the typing window must answer.
    ASSERT_TRUE(test::PumpUntil(
        [&] {
            form = UpdaterWindow(updater.id);
            return form && CatalogueRequests() >= catalogues + 2 && !Entries(form).empty() &&
                   IsWindowEnabled(Child(form, L"Button", L"&Update"));
        },
        20000))
        << "the silent run did not show what it found, or did not check twice";
    const std::vector<std::wstring> found = Entries(form);
    test::Screenshot("updater-found-while-typing");
    EXPECT_EQ(GetForegroundWindow(), typing.Handle()) << "the Updater took the foreground";

    // The user goes on typing, Enter included: it lands where they type, not on Update.
    test::Xdo("key x Return y");
    EXPECT_TRUE(
        test::PumpUntil([&] { return typing.Text().find(L"x\r\ny") != std::wstring::npos; }, 5000))
        << test::Narrow(typing.Text());

    // Nothing more follows: no further check, no Update run, for 30 s from the start.
    const bool more = test::PumpUntil(
        [&] {
            return CatalogueRequests() > catalogues + 2 || FileRequests() > files ||
                   GetTickCount64() - started >= 30000;
        },
        35000);
    ASSERT_TRUE(more);
    EXPECT_GE(GetTickCount64() - started, 30000u) << "something more was fetched";
    EXPECT_EQ(CatalogueRequests(), catalogues + 2);
    EXPECT_EQ(RequestsFor("/Tarvel3/Update.ini.sig"), signatures + 2);
    EXPECT_EQ(FileRequests(), files) << "an Update run started";
    EXPECT_EQ(Entries(form), found);
    EXPECT_TRUE(updater.Running());
    EXPECT_TRUE(IsWindowVisible(form));
    EXPECT_EQ(GetForegroundWindow(), typing.Handle());

    ClickButton(form, L"&Close");
    ASSERT_TRUE(updater.WaitForExit(15000));
    ExpectRunRecorded();
}

TEST_F(UpdaterEndToEnd, SilentRunEndsEvenWhenItCannotRecordTheRun) {
    Publish(SiteKind::Same);
    Install();
    WriteSettings("[Settings]\r\nAutoUpdate=0\r\n[Update]\r\nLastUpdate=1\r\n");
    // Root ignores read-only bits under Wine; a file held without sharing cannot be written.
    UniqueFile held(CreateFileW(SettingsPath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    const int before = CatalogueRequests();

    test::Process updater = StartUpdater(L"/silent");
    bool seen = false;
    const bool ended = EndsWithin(updater, 30000, seen);
    if (!ended) test::Screenshot("updater-stays-unrecorded");
    ASSERT_TRUE(ended) << "the silent Updater stays";
    EXPECT_FALSE(seen) << "a window or box showed";
    EXPECT_EQ(updater.ExitCode(), 0u);
    EXPECT_EQ(CatalogueRequests(), before + 1);
    EXPECT_FALSE(test::PathExists(install + L"Update.ini"));
    held.reset();
    EXPECT_EQ(Settings(), "[Settings]\r\nAutoUpdate=0\r\n[Update]\r\nLastUpdate=1\r\n");
}

TEST_F(UpdaterEndToEnd, ACatalogueChangedAfterSigningIsRefusedAndSaysSo) {
    Publish(SiteKind::ForgedCatalogue);
    Install();
    WriteSettings("[Settings]\r\nAutoUpdate=0\r\n");
    test::Process updater = StartUpdater();
    HWND form = WaitForUpdaterWindow(updater.id);
    ASSERT_NE(form, nullptr);
    const int before = CatalogueRequests();
    ClickButton(form, L"Ch&eck");
    HWND status = Child(form, L"msctls_statusbar32");
    ASSERT_NE(status, nullptr);
    // The status bar's text is that of its first panel.
    const std::wstring refused = L"Update list failed its authenticity check!";
    EXPECT_TRUE(test::WaitUntil(
        [&] { return CatalogueRequests() > before && test::WindowTextOf(status) == refused; },
        20000))
        << test::Narrow(test::WindowTextOf(status));
    test::Screenshot("updater-forged-catalogue");
    EXPECT_TRUE(Entries(form).empty()) << Joined(Entries(form));
    EXPECT_FALSE(test::PathExists(install + L"Update.ini"));
    ClickButton(form, L"&Close");
    EXPECT_TRUE(updater.WaitForExit(15000));
}

// A run that was killed mid-download leaves its catalogue and "<target>.tmp" files;
// the next run removes exactly those, and keeps a ".tmp" file of the user's own.
TEST_F(UpdaterEndToEnd, TheNextRunRemovesWhatAKilledRunLeftHalfFetched) {
    Publish(SiteKind::Same);
    Install();
    WriteSettings("[Settings]\r\nAutoUpdate=0\r\n");
    ASSERT_TRUE(CopyFileW(site.DirWin().append(L"site\\Tarvel3\\Update.ini").c_str(),
                          (install + L"Update.ini").c_str(), FALSE));
    const std::vector<std::wstring> left = {L"Tarvel.exe.tmp", L"Updater.exe.tmp",
                                            L"Music\\Gentle Rain.wav.tmp",
                                            L"Language\\English - 1033.ini.tmp"};
    for (const std::wstring& name : left) test::WriteFileBytes(install + name, "part");
    const std::wstring mine = install + L"Music\\My own.wav.tmp";
    test::WriteFileBytes(mine, "mine");

    test::Process updater = StartUpdater();
    HWND form = WaitForUpdaterWindow(updater.id);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            return std::none_of(left.begin(), left.end(), [&](const std::wstring& name) {
                return test::PathExists(install + name);
            });
        },
        10000));
    test::Screenshot("updater-after-leftovers");
    for (const std::wstring& name : left)
        EXPECT_FALSE(test::PathExists(install + name)) << Narrow(name);
    EXPECT_EQ(test::ReadFileBytes(mine), "mine");
    ClickButton(form, L"&Close");
    EXPECT_TRUE(updater.WaitForExit(15000));
}

// The update server speaks TLS: a certificate from a root this machine does not
// trust, or one issued for another host's name, stops the check with its own
// message before anything is asked, and nothing is listed or kept.
class RefusedCertificate : public UpdaterEndToEnd,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedCertificate, StopsTheCheckAndSaysSo) {
    Publish(SiteKind::NewComponents);
    Install();
    WriteSettings("[Settings]\r\nAutoUpdate=0\r\n");
    ASSERT_NO_FATAL_FAILURE(StopServer());
    site.Serve(GetParam());
    const int before = CatalogueRequests();
    test::Process updater = StartUpdater();
    HWND form = WaitForUpdaterWindow(updater.id);
    ASSERT_NE(form, nullptr);
    HWND status = Child(form, L"msctls_statusbar32");
    ASSERT_NE(status, nullptr);
    const std::wstring refused = L"The server's certificate was refused!";
    ASSERT_TRUE(
        test::WaitUntil([&] { return IsWindowEnabled(Child(form, L"Button", L"Ch&eck")); }, 20000));
    ClickButton(form, L"Ch&eck");
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            return IsWindowEnabled(Child(form, L"Button", L"Ch&eck")) &&
                   test::WindowTextOf(status) == refused;
        },
        20000))
        << test::Narrow(test::WindowTextOf(status));
    test::Screenshot(std::string("updater-certificate-") + GetParam());
    EXPECT_EQ(CatalogueRequests(), before) << "a request went over the refused connection";
    EXPECT_TRUE(Entries(form).empty()) << Joined(Entries(form));
    EXPECT_FALSE(test::PathExists(install + L"Update.ini"));
    ClickButton(form, L"&Close");
    EXPECT_TRUE(updater.WaitForExit(15000));
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedCertificate, ::testing::Values("untrusted", "wronghost"));

// A server that drips the catalogue, a byte a second (never quiet long enough for
// the time-out), holds a silent run no longer than the transfer's deadline: its
// allowance, shortened here to 3 s, plus the catalogue at 32 KB/s.
TEST_F(UpdaterEndToEnd, ADrippingServerEndsASilentRunWithinTheDeadline) {
    Publish(SiteKind::Same);
    Install();
    WriteSettings("[Settings]\r\nAutoUpdate=0\r\n[Update]\r\nLastUpdate=1\r\n");
    ASSERT_NO_FATAL_FAILURE(StopServer());
    site.Serve("server", true);
    const size_t catalogue =
        test::ReadFileBytes(site.DirWin() + L"site\\Tarvel3\\Update.ini").size();
    ASSERT_GT(catalogue, 0u);
    const int boundMs = 3000 + static_cast<int>(catalogue * 1000 / (32 * 1024)) + 1;
    const int before = CatalogueRequests();

    SetEnvironmentVariableW(L"TARVEL_DEADLINE_FLOOR_MS", L"3000");
    const ULONGLONG started = GetTickCount64();
    test::Process updater = StartUpdater(L"/silent");
    SetEnvironmentVariableW(L"TARVEL_DEADLINE_FLOOR_MS", nullptr);
    bool seen = false;
    // The bound, and the time it takes to start and record the run.
    const bool ended = EndsWithin(updater, boundMs + 15000, seen);
    const ULONGLONG took = GetTickCount64() - started;
    if (!ended) test::Screenshot("updater-held-by-drip");
    ASSERT_TRUE(ended) << "the silent run outlived its deadline of " << boundMs << " ms";
    // It waited for the drip: a run that failed at once would also end unseen.
    EXPECT_GE(took, 3000u) << "the silent run did not wait for the server";
    test::Screenshot("updater-drip-ended-unseen");
    EXPECT_FALSE(seen);
    // It had asked: nginx logs a request once its connection ends.
    EXPECT_TRUE(test::WaitUntil([&] { return CatalogueRequests() > before; }, 5000));
    ExpectRunRecorded();
}

// The same drip under a transfer deadline of ten minutes: the hidden check's own
// bound, shortened here to 4 s, ends the silent run all the same.
TEST_F(UpdaterEndToEnd, ADrippingServerEndsASilentRunAtTheHiddenChecksBound) {
    Publish(SiteKind::Same);
    Install();
    WriteSettings("[Settings]\r\nAutoUpdate=0\r\n[Update]\r\nLastUpdate=1\r\n");
    ASSERT_NO_FATAL_FAILURE(StopServer());
    site.Serve("server", true);
    const int before = CatalogueRequests();

    SetEnvironmentVariableW(L"TARVEL_DEADLINE_FLOOR_MS", L"600000");
    SetEnvironmentVariableW(L"TARVEL_HIDDEN_CHECK_MS", L"4000");
    const ULONGLONG started = GetTickCount64();
    test::Process updater = StartUpdater(L"/silent");
    SetEnvironmentVariableW(L"TARVEL_DEADLINE_FLOOR_MS", nullptr);
    SetEnvironmentVariableW(L"TARVEL_HIDDEN_CHECK_MS", nullptr);
    bool seen = false;
    // The bound, and the time it takes to start and record the run: far below the
    // transfer's own ten minutes.
    const bool ended = EndsWithin(updater, 4000 + 15000, seen);
    const ULONGLONG took = GetTickCount64() - started;
    if (!ended) test::Screenshot("updater-held-past-its-bound");
    ASSERT_TRUE(ended) << "the silent run outlived its hidden check's bound";
    EXPECT_GE(took, 4000u) << "the silent run did not wait for the server";
    EXPECT_FALSE(seen);
    EXPECT_TRUE(test::WaitUntil([&] { return CatalogueRequests() > before; }, 5000));
    ExpectRunRecorded();
}

// The network replays release N+1's catalogue, validly signed, after the Updater has
// accepted release N+2's: it is refused, and nothing it offers is fetched.
TEST_F(UpdaterEndToEnd, AnOlderSignedCatalogueAfterANewerOneIsRefusedAndInstallsNothing) {
    // N+2: its serial the time of publishing, as the tool gives it.
    ASSERT_NO_FATAL_FAILURE(site.Publish("same"));
    const std::wstring published = CatalogueSerialPublished();
    ASSERT_FALSE(published.empty());
    Install();
    WriteSettings("[Settings]\r\nAutoUpdate=0\r\n");
    const auto acceptedSerial = [&] { return AcceptedState(L"Serial"); };
    test::Process updater = StartUpdater();
    HWND form = WaitForUpdaterWindow(updater.id);
    ASSERT_NE(form, nullptr);
    HWND status = Child(form, L"msctls_statusbar32");
    ASSERT_NE(status, nullptr);
    int before = CatalogueRequests();
    ClickButton(form, L"Ch&eck");
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            return CatalogueRequests() > before &&
                   test::WindowTextOf(status) == L"You are using the latest version.";
        },
        20000))
        << test::Narrow(test::WindowTextOf(status));
    EXPECT_EQ(acceptedSerial(), published);
    test::Screenshot("updater-serial-accepted");

    // N+1 offers a language this installation lacks; its serial is one below.
    ASSERT_NO_FATAL_FAILURE(site.Publish("components", std::stoull(published) - 1));
    const std::wstring language = install + L"Language\\Deutsch - 1031.ini";
    ASSERT_FALSE(test::PathExists(language));
    const std::map<std::wstring, std::string> installed = InstalledFiles();
    before = CatalogueRequests();
    const int files = FileRequests();
    ClickButton(form, L"Ch&eck");
    const std::wstring refused = L"Update list is older than one used before!";
    EXPECT_TRUE(test::WaitUntil(
        [&] { return CatalogueRequests() > before && test::WindowTextOf(status) == refused; },
        20000))
        << test::Narrow(test::WindowTextOf(status));
    test::Screenshot("updater-older-catalogue-refused");
    EXPECT_TRUE(Entries(form).empty()) << Joined(Entries(form));
    EXPECT_EQ(StateOf(form, L"Button", L"&Update"), ControlState::Disabled);
    EXPECT_EQ(FileRequests(), files);
    EXPECT_FALSE(test::PathExists(language));
    EXPECT_FALSE(test::PathExists(install + L"Update.ini"));
    EXPECT_EQ(acceptedSerial(), published);
    ClickButton(form, L"&Close");
    EXPECT_TRUE(updater.WaitForExit(15000));
    EXPECT_EQ(InstalledFiles(), installed);
}

// Catalogues signed with the catalogue key but stale, dated ahead of the clock or
// with a serial ahead of their date, each served between fresh ones: each is
// refused with its own words and nothing it offers is fetched, and the next fresh
// one is used again (the largest serial did not stick).
TEST_F(UpdaterEndToEnd, StaleOrOverreachingSignedCataloguesAreRefusedBetweenFreshOnes) {
    Install();
    WriteSettings("[Settings]\r\nAutoUpdate=0\r\n");
    const std::wstring language = install + L"Language\\Deutsch - 1031.ini";
    const std::vector<std::wstring> offered = {L"[L]Deutsch - 1031.ini"};
    test::Process updater = StartUpdater();
    HWND form = WaitForUpdaterWindow(updater.id);
    ASSERT_NE(form, nullptr);
    HWND status = Child(form, L"msctls_statusbar32");
    ASSERT_NE(status, nullptr);

    // The positive control: a fresh catalogue offering a language is used, and its
    // serial is kept under the build's key id.
    ASSERT_NO_FATAL_FAILURE(site.Publish("components"));
    ASSERT_TRUE(CheckSays(form, status, L"Finished!")) << test::Narrow(test::WindowTextOf(status));
    EXPECT_EQ(Entries(form), offered);
    const std::wstring accepted = AcceptedState(L"Serial");
    EXPECT_EQ(accepted, CatalogueSerialPublished());
    EXPECT_EQ(AcceptedState(L"Key"), Widen(CATALOGUE_KEY_ID));

    const struct {
        const char* name;
        std::string options;  // to update_site.py
        std::wstring status;
    } hostile[] = {
        // Published forty days ago with the real tool: expired ten days ago.
        {"expired", "--published " + IsoFromNow(-40), L"Update list has expired!"},
        {"from-the-future",
         "--catalogue Published=" + IsoFromNow(3) + " --catalogue Expires=" + IsoFromNow(33),
         L"Update list is future-dated: check the clock!"},
        // The largest serial there is: it would hold every later catalogue back.
        {"serial-ahead", "--catalogue Serial=9999999999999999999",
         L"Update list's serial is ahead of its date!"},
        {"undated", "--catalogue Expires=soon", L"Update list carries no valid dates!"},
    };
    const std::map<std::wstring, std::string> installed = InstalledFiles();
    for (const auto& c : hostile) {
        ASSERT_NO_FATAL_FAILURE(site.Publish("components", 0, c.options)) << c.name;
        const int files = FileRequests();
        EXPECT_TRUE(CheckSays(form, status, c.status))
            << c.name << ": " << test::Narrow(test::WindowTextOf(status));
        test::Screenshot(std::string("updater-refused-") + c.name);
        EXPECT_TRUE(Entries(form).empty()) << c.name << ": " << Joined(Entries(form));
        EXPECT_EQ(StateOf(form, L"Button", L"&Update"), ControlState::Disabled) << c.name;
        EXPECT_EQ(FileRequests(), files) << c.name;
        EXPECT_FALSE(test::PathExists(install + L"Update.ini")) << c.name;
        EXPECT_EQ(AcceptedState(L"Serial"), accepted) << c.name;
    }
    EXPECT_FALSE(test::PathExists(language));
    EXPECT_EQ(InstalledFiles(), installed);

    // Fresh again: used, the serial-ahead one left no trace.
    ASSERT_NO_FATAL_FAILURE(site.Publish("components"));
    EXPECT_TRUE(CheckSays(form, status, L"Finished!")) << test::Narrow(test::WindowTextOf(status));
    EXPECT_EQ(Entries(form), offered);
    EXPECT_EQ(AcceptedState(L"Serial"), CatalogueSerialPublished());
    ClickButton(form, L"&Close");
    EXPECT_TRUE(updater.WaitForExit(15000));
}

// The kept serial holds back only catalogues of the key it was kept with; one kept
// by an Updater that kept no key holds back while it could be today's, and none
// older than the release is taken, with nothing kept at all. The build has one
// compiled-in key, so "another key" is another key's id in the settings file.
TEST_F(UpdaterEndToEnd, AKeptSerialHoldsBackOnlyItsOwnKeysCatalogues) {
    Install();
    ASSERT_NO_FATAL_FAILURE(site.Publish("components"));
    const std::string serial = Narrow(CatalogueSerialPublished());
    ASSERT_FALSE(serial.empty());
    const std::string key = CATALOGUE_KEY_ID;
    WriteSettings("[Settings]\r\nAutoUpdate=0\r\n");
    test::Process updater = StartUpdater();
    HWND form = WaitForUpdaterWindow(updater.id);
    ASSERT_NE(form, nullptr);
    HWND status = Child(form, L"msctls_statusbar32");
    ASSERT_NE(status, nullptr);
    const std::wstring used = L"Finished!", older = L"Update list is older than one used before!";
    const struct {
        const char* name;
        std::string kept;  // the [UpdateCatalogue] section before
        std::wstring status;
        std::string serialAfter, keyAfter;
    } cases[] = {
        {"this key's newer", "Serial=" + std::to_string(std::stoull(serial) + 1) + "\r\nKey=" + key,
         older, std::to_string(std::stoull(serial) + 1), key},
        {"this key's largest", "Serial=9999999999999999999\r\nKey=" + key, older,
         "9999999999999999999", key},
        {"another key's largest", "Serial=9999999999999999999\r\nKey=ffffffffffffffff", used,
         serial, key},
        {"no key's newer", "Serial=" + std::to_string(std::stoull(serial) + 1), older,
         std::to_string(std::stoull(serial) + 1), ""},
        {"no key's largest", "Serial=9999999999999999999", used, serial, key},
        {"nothing kept", "", used, serial, key},
    };
    for (const auto& c : cases) {
        WriteSettings("[Settings]\r\nAutoUpdate=0\r\n[UpdateCatalogue]\r\n" + c.kept + "\r\n");
        EXPECT_TRUE(CheckSays(form, status, c.status))
            << c.name << ": " << test::Narrow(test::WindowTextOf(status));
        EXPECT_EQ(Narrow(AcceptedState(L"Serial")), c.serialAfter) << c.name;
        EXPECT_EQ(Narrow(AcceptedState(L"Key")), c.keyAfter) << c.name;
    }

    // Published a day before the release's minimum serial, valid for years: with
    // nothing kept, this release still refuses it as older; one a day after is used.
    const std::string minimum = MINIMUM_CATALOGUE_SERIAL;
    ASSERT_EQ(minimum.size(), 14u) << "a test build's minimum is its time of configuring";
    ASSERT_NO_FATAL_FAILURE(site.Publish(
        "components", 0, "--published " + IsoFromSerial(minimum, -1) + " --valid-days 3650"));
    WriteSettings("[Settings]\r\nAutoUpdate=0\r\n");
    EXPECT_TRUE(CheckSays(form, status, older)) << test::Narrow(test::WindowTextOf(status));
    EXPECT_EQ(AcceptedState(L"Serial"), L"");
    ASSERT_NO_FATAL_FAILURE(site.Publish("components", 0, "--published " + IsoFromNow(0)));
    EXPECT_TRUE(CheckSays(form, status, used)) << test::Narrow(test::WindowTextOf(status));
    ClickButton(form, L"&Close");
    EXPECT_TRUE(updater.WaitForExit(15000));
}

// A large file on a throttled line (tens of seconds): the window answers all along,
// its progress bar moves with the bytes, Check and Update wait, and Close stops the
// download at once, leaving no part of it and every installed file as it was.
TEST_F(UpdaterEndToEnd, ASlowDownloadNeverFreezesTheWindowAndCloseStopsIt) {
    Publish(SiteKind::SlowMusic);
    Install();
    WriteSettings("[Settings]\r\nAutoUpdate=0\r\n");
    const std::wstring slow = install + L"Music\\Slow piece.wav";
    test::Process updater = StartUpdater();
    HWND form = WaitForUpdaterWindow(updater.id);
    ASSERT_NE(form, nullptr);
    const int before = CatalogueRequests();
    ClickButton(form, L"Ch&eck");
    ASSERT_TRUE(WaitForEntries(form, 1, before + 1)) << Joined(Entries(form));
    ASSERT_EQ(Entries(form), std::vector<std::wstring>{L"[M]Slow piece.wav"});
    const std::map<std::wstring, std::string> installed = test::FilesBelow(install);

    ClickButton(form, L"&Update");
    ASSERT_TRUE(test::WaitUntil([&] { return test::PathExists(slow + L".tmp"); }, 10000))
        << "no download began";
    HWND bar = Child(form, L"msctls_progress32");
    ASSERT_NE(bar, nullptr);
    // Samples over several seconds of the download: each one answered within a second.
    std::vector<LRESULT> positions;
    for (int sample = 0; sample < 24; ++sample) {
        DWORD_PTR ignored = 0;
        ASSERT_NE(SendMessageTimeoutW(form, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored), 0)
            << "the window did not answer at sample " << sample;
        EXPECT_EQ(StateOf(form, L"Button", L"Ch&eck"), ControlState::Disabled) << sample;
        EXPECT_EQ(StateOf(form, L"Button", L"&Update"), ControlState::Disabled) << sample;
        positions.push_back(SendMessageW(bar, PBM_GETPOS, 0, 0));
        Sleep(250);
    }
    test::Screenshot("updater-slow-download");
    EXPECT_GT(positions.back(), positions.front()) << "the progress bar does not follow the bytes";
    EXPECT_LT(positions.back(), 100);
    ASSERT_TRUE(test::PathExists(slow + L".tmp")) << "the download ended before the Close";

    ClickButton(form, L"&Close");
    EXPECT_TRUE(updater.WaitForExit(5000)) << "Close did not end the download";
    EXPECT_FALSE(test::PathExists(slow + L".tmp"));
    EXPECT_FALSE(test::PathExists(slow));
    const std::map<std::wstring, std::string> after = test::FilesBelow(install);
    for (const auto& [name, bytes] : installed) {
        if (name.rfind(L"Tarvel - ", 0) == 0 || name == L"Tarvel.ini" || name == L"Update.ini")
            continue;
        const auto found = after.find(name);
        EXPECT_TRUE(found != after.end() && found->second == bytes) << Narrow(name) << " changed";
    }
}

// The box that asks to close Tarvel comes, if at all, between a file's checks and
// its outcome in the list, and waits there; once the status says the run is over,
// none came.
void ExpectNoBoxOnceTheRunIsOver(HWND form, DWORD updaterId) {
    HWND status = Child(form, L"msctls_statusbar32");
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(test::WaitUntil([&] { return test::WindowTextOf(status) == L"Finished!"; }, 20000))
        << "the Update run did not end: " << Narrow(test::WindowTextOf(status));
    EXPECT_EQ(test::WaitForMessageBox(updaterId, 0), nullptr) << "asked to close Tarvel";
}

// Tarvel as the user has it: running, its settings in its file.
class RunningTarvel : public UpdaterEndToEnd {
protected:
    void StartTarvel() {
        WriteSettings("[Settings]\r\nAutoUpdate=0\r\nAutoRun=0\r\nWorkPeriod=37\r\n");
        tarvel = test::StartProcess(install + L"Tarvel.exe");
        ASSERT_TRUE(tarvel.handle) << "CreateProcess: " << GetLastError();
        ASSERT_NE(test::WaitForTarvelWindow(tarvel.id), nullptr) << TarvelStartFailure(tarvel);
        ASSERT_TRUE(test::WaitUntil([&] { return test::TrayPicture() != emptyTray; }, 10000));
    }
    void SetUp() override {
        UpdaterEndToEnd::SetUp();
        emptyTray = test::EmptyTrayPicture();
    }
    // The user opens the Updater, presses Check, sees the new Tarvel and presses Update.
    HWND CheckAndUpdate(test::Process& updater) {
        updater = StartUpdater();
        HWND form = WaitForUpdaterWindow(updater.id);
        if (!form) return nullptr;
        EXPECT_TRUE(Entries(form).empty());
        EXPECT_EQ(StateOf(form, L"Button", L"&Update"), ControlState::Disabled);
        const int before = CatalogueRequests();
        ClickButton(form, L"Ch&eck");
        EXPECT_TRUE(WaitForEntries(form, 1, before + 1)) << Joined(Entries(form));
        EXPECT_EQ(Entries(form), (std::vector<std::wstring>{L"[E]Tarvel -> " NEXT_TARVEL_VERSION}));
        ClickButton(form, L"&Update");
        return form;
    }

    test::Process tarvel;
    std::string emptyTray;
};

TEST_F(RunningTarvel, NewTarvelReplacesTheRunningOneAndRunsHidden) {
    Publish(SiteKind::NextTarvel);
    Install();
    ASSERT_NO_FATAL_FAILURE(StartTarvel());
    test::Process updater;
    HWND form = CheckAndUpdate(updater);
    ASSERT_NE(form, nullptr);

    EXPECT_EQ(AnswerBox(updater.id, "updater-restart-tarvel"),
              L"Updater: Tarvel will be updated and restarted!");
    ASSERT_TRUE(tarvel.WaitForExit(15000)) << "the old Tarvel did not end";
    // It wrote all its settings as it ended, and kept the user's.
    const std::string settings = Settings();
    EXPECT_NE(settings.find("WorkPeriod=37\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("CanInterrupt="), std::string::npos) << settings;

    ASSERT_TRUE(test::WaitUntil([&] { return AllEnded(Entries(form), L" -> Success!"); }, 20000))
        << Joined(Entries(form));
    EXPECT_EQ(FileVersion(install + L"Tarvel.exe"), L"" NEXT_TARVEL_VERSION);
    EXPECT_FALSE(test::PathExists(install + L"Tarvel.exe.tmp"));
    HWND app = nullptr;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            for (HWND w : test::FindTopWindows(identity::ApplicationClass, identity::TarvelTitle))
                if (test::ProcessOf(w) != tarvel.id) app = w;
            return app != nullptr;
        },
        15000))
        << "no new Tarvel";
    EXPECT_FALSE(IsWindowVisible(app));
    for (HWND w : test::FindTopWindows(L"", L"", test::ProcessOf(app)))
        EXPECT_FALSE(IsWindowVisible(w)) << "the new Tarvel shows a window";
    EXPECT_TRUE(test::WaitUntil([&] { return test::TrayPicture() != emptyTray; }, 10000))
        << "no tray icon after the update";
    test::Screenshot("updater-tarvel-replaced");
    ClickButton(form, L"&Close");
    EXPECT_TRUE(updater.WaitForExit(15000));
}

TEST_F(RunningTarvel, TamperedTarvelIsRefusedAndTheOldOneKeepsRunning) {
    Publish(SiteKind::TamperedTarvel);
    Install();
    ASSERT_NO_FATAL_FAILURE(StartTarvel());
    test::Process updater;
    HWND form = CheckAndUpdate(updater);
    ASSERT_NE(form, nullptr);

    ASSERT_TRUE(test::WaitUntil([&] { return AllEnded(Entries(form), L" -> Failure!"); }, 20000))
        << Joined(Entries(form));
    test::Screenshot("updater-tampered");
    ExpectNoBoxOnceTheRunIsOver(form, updater.id);
    EXPECT_TRUE(tarvel.Running());
    EXPECT_EQ(FileVersion(install + L"Tarvel.exe"), L"" TARVEL_VERSION);
    EXPECT_FALSE(test::PathExists(install + L"Tarvel.exe.tmp"));
    ClickButton(form, L"&Close");
    EXPECT_TRUE(updater.WaitForExit(15000));
}

// The next Tarvel signed by our key's certificate that has expired since (valid
// only during 2020): a time stamp from while it was valid lets it in; without one
// it is refused like any untrusted program. So is one signed in our name, under
// our trusted root, by a key the Updater was never told of.
struct ExpiredSignerCase {
    SiteKind kind;
    const char* screenshot;
    bool installed;
    const char* name;
};

class ExpiredSigner : public RunningTarvel,
                      public ::testing::WithParamInterface<ExpiredSignerCase> {};

TEST_P(ExpiredSigner, OnlyAStampedSignatureOutlivesTheCertificate) {
    Publish(GetParam().kind);
    Install();
    ASSERT_NO_FATAL_FAILURE(StartTarvel());
    test::Process updater;
    HWND form = CheckAndUpdate(updater);
    ASSERT_NE(form, nullptr);

    if (GetParam().installed) {
        EXPECT_EQ(AnswerBox(updater.id, std::string(GetParam().screenshot) + "-restart"),
                  L"Updater: Tarvel will be updated and restarted!");
        ASSERT_TRUE(tarvel.WaitForExit(15000)) << "the old Tarvel did not end";
        ASSERT_TRUE(
            test::WaitUntil([&] { return AllEnded(Entries(form), L" -> Success!"); }, 20000))
            << Joined(Entries(form));
        EXPECT_EQ(FileVersion(install + L"Tarvel.exe"), L"" NEXT_TARVEL_VERSION);
        EXPECT_TRUE(test::WaitUntil(
            [&] {
                for (HWND w :
                     test::FindTopWindows(identity::ApplicationClass, identity::TarvelTitle))
                    if (test::ProcessOf(w) != tarvel.id) return true;
                return false;
            },
            15000))
            << "no new Tarvel";
    } else {
        ASSERT_TRUE(
            test::WaitUntil([&] { return AllEnded(Entries(form), L" -> Failure!"); }, 20000))
            << Joined(Entries(form));
        ExpectNoBoxOnceTheRunIsOver(form, updater.id);
        EXPECT_TRUE(tarvel.Running());
        EXPECT_EQ(FileVersion(install + L"Tarvel.exe"), L"" TARVEL_VERSION);
    }
    EXPECT_FALSE(test::PathExists(install + L"Tarvel.exe.tmp"));
    test::Screenshot(GetParam().screenshot);
    ClickButton(form, L"&Close");
    EXPECT_TRUE(updater.WaitForExit(15000));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpiredSigner,
    ::testing::Values(
        ExpiredSignerCase{SiteKind::ExpiredStampedTarvel, "updater-expired-stamped", true,
                          "Stamped"},
        ExpiredSignerCase{SiteKind::ExpiredTarvel, "updater-expired-unstamped", false, "Unstamped"},
        ExpiredSignerCase{SiteKind::RekeyedTarvel, "updater-rekeyed", false, "Rekeyed"}),
    [](const auto& info) { return std::string(info.param.name); });

// The visible window of an Updater other than the one that ended.
HWND WaitForNextUpdater(DWORD endedId) {
    HWND next = nullptr;
    test::WaitUntil(
        [&] {
            for (HWND w : test::FindTopWindows(identity::FormClass, L"Updat Tarvel"))
                if (IsWindowVisible(w) && test::ProcessOf(w) != endedId) next = w;
            return next != nullptr;
        },
        30000);
    return next;
}

// A program built beside this test's.
std::wstring TestProgram(const wchar_t* name) {
    wchar_t exe[MAX_PATH];
    const std::wstring self(exe, GetModuleFileNameW(nullptr, exe, MAX_PATH));
    return self.substr(0, self.find_last_of(L'\\') + 1) + name;
}

// Someone else who may write the installation folder and wants their own program
// started as the Updater: they write their bytes over name, or rename it away and
// put a file of theirs in its place. True when name then holds their bytes.
bool PutOwnFile(const std::wstring& name, const std::string& own) {
    const auto write = [&](DWORD disposition) {
        UniqueFile file(CreateFileW(name.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    disposition, 0, nullptr));
        DWORD written = 0;
        return file &&
               WriteFile(file.get(), own.data(), static_cast<DWORD>(own.size()), &written,
                         nullptr) &&
               written == own.size() && SetEndOfFile(file.get());
    };
    if (write(OPEN_EXISTING)) return true;
    return MoveFileExW(name.c_str(), (name + L".away").c_str(), MOVEFILE_REPLACE_EXISTING) &&
           write(CREATE_NEW);
}

// Keeps trying PutOwnFile on the new Updater's names, from a thread of its own,
// until stopped.
class Replacer {
public:
    Replacer(std::vector<std::wstring> names, std::string own)
        : names_(std::move(names)), own_(std::move(own)), thread_([this] { Run(); }) {}
    ~Replacer() { Stop(); }
    Replacer(const Replacer&) = delete;
    Replacer& operator=(const Replacer&) = delete;
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int Tries() const { return tries_; }

private:
    void Run() {
        while (!stop_) {
            for (const std::wstring& name : names_) {
                // A name that is not there is nobody's file yet.
                if (GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES)
                    PutOwnFile(name, own_);
            }
            ++tries_;
            Sleep(1);
        }
    }

    std::vector<std::wstring> names_;
    std::string own_;
    std::atomic<bool> stop_{false};
    std::atomic<int> tries_{0};
    std::thread thread_;
};

TEST_F(UpdaterEndToEnd, NewUpdaterReplacesItselfInAFolderWithBlanksAndLetters) {
    Publish(SiteKind::NextUpdater);
    Install(L"Mes Programmes \u00e9t\u00e9 \u00dcbung\\");
    WriteSettings("[Settings]\r\nAutoUpdate=0\r\n");
    const int before = CatalogueRequests();
    // The other program's file: a stand-in that notes in its folder that it was started.
    const std::string own = test::ReadFileBytes(TestProgram(L"FakeTarvel.exe"));
    ASSERT_FALSE(own.empty());
    const std::wstring started = install + L"started.txt";
    // Against a file nobody holds the same tries go through.
    test::WriteFileBytes(install + L"Unguarded.exe", test::ReadFileBytes(install + L"Updater.exe"));
    ASSERT_TRUE(PutOwnFile(install + L"Unguarded.exe", own));
    ASSERT_EQ(test::ReadFileBytes(install + L"Unguarded.exe"), own);

    test::Process updater = StartUpdater(L"/silent");
    HWND form = WaitForUpdaterWindow(updater.id);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitForEntries(form, 1, before + 2)) << Joined(Entries(form));
    EXPECT_EQ(Entries(form), (std::vector<std::wstring>{L"[U]Updater -> " NEXT_UPDATER_VERSION}));
    ClickButton(form, L"&Update");
    // The box comes once the new file has passed its checks; from then on the
    // other program keeps trying to put its own under the new Updater's names.
    ASSERT_NE(test::WaitForMessageBox(updater.id, 30000), nullptr);
    Replacer replacer({install + L"Updater.exe.tmp", install + L"Updater.exe"}, own);
    EXPECT_EQ(
        AnswerBox(updater.id, "updater-self-update"),
        L"Updater: Updater will restart after updating. Pleas check for new components again!");
    ASSERT_TRUE(updater.WaitForExit(15000));

    // The old Updater starts the new one's window, and nothing else.
    HWND next = WaitForNextUpdater(updater.id);
    ASSERT_NE(next, nullptr) << "no new Updater window";
    replacer.Stop();
    EXPECT_GT(replacer.Tries(), 0);
    test::Screenshot("updater-replaced-itself");
    EXPECT_FALSE(test::PathExists(started)) << "the other program's file was started";
    EXPECT_FALSE(test::PathExists(install + L"Update.bat"));
    ClickButton(next, L"&Close");
    ASSERT_TRUE(test::WaitUntil([&] { return !IsWindow(next); }, 15000));
    // The new Updater, at its end, has deleted the old one's file.
    EXPECT_TRUE(
        test::WaitUntil([&] { return !test::PathExists(install + L"Updater.exe.old"); }, 15000));
    EXPECT_FALSE(test::PathExists(started));
}

// Nobody in the way: the new Updater is the next build, in place and started.
TEST_F(UpdaterEndToEnd, NewUpdaterTakesThePlaceOfTheRunningOne) {
    Publish(SiteKind::NextUpdater);
    Install();
    WriteSettings("[Settings]\r\nAutoUpdate=0\r\n");
    const int before = CatalogueRequests();
    test::Process updater = StartUpdater();
    HWND form = WaitForUpdaterWindow(updater.id);
    ASSERT_NE(form, nullptr);
    ClickButton(form, L"Ch&eck");
    ASSERT_TRUE(WaitForEntries(form, 1, before + 1)) << Joined(Entries(form));
    ClickButton(form, L"&Update");
    EXPECT_NE(AnswerBox(updater.id, "updater-self-update-plain"), L"");
    ASSERT_TRUE(updater.WaitForExit(15000));
    HWND next = WaitForNextUpdater(updater.id);
    ASSERT_NE(next, nullptr) << "no new Updater window";
    EXPECT_EQ(FileVersion(install + L"Updater.exe"), L"" NEXT_UPDATER_VERSION);
    EXPECT_FALSE(test::PathExists(install + L"Updater.exe.tmp"));
    ClickButton(next, L"&Close");
    EXPECT_TRUE(
        test::WaitUntil([&] { return !test::PathExists(install + L"Updater.exe.old"); }, 15000));
}

// ---- From Tarvel --------------------------------------------------------------------

class TarvelStartsUpdater : public UpdaterEndToEnd {
protected:
    void StartTarvel(const std::string& settings) {
        Publish(SiteKind::Same);
        Install();
        WriteSettings(settings);
        tarvel = test::StartProcess(install + L"Tarvel.exe");
        ASSERT_NE(test::WaitForTarvelWindow(tarvel.id), nullptr);
        started = GetTickCount64();
    }
    std::string DaysAgo(double days) { return Narrow(DateTimeToText(NowAsDateTime() - days)); }
    // The first Updater process seen within the time, and when it was seen.
    DWORD WaitForUpdaterProcess(int timeoutMs, ULONGLONG& seenAt) {
        DWORD pid = 0;
        test::WaitUntil(
            [&] {
                const auto found = UpdaterProcesses();
                if (!found.empty()) pid = found.front();
                return pid != 0;
            },
            timeoutMs);
        seenAt = GetTickCount64();
        return pid;
    }

    test::Process tarvel;
    ULONGLONG started = 0;
};

TEST_F(TarvelStartsUpdater, TrayMenuUpdateOpensTheUpdatersWindow) {
    const std::string emptyTray = test::EmptyTrayPicture();
    ASSERT_NO_FATAL_FAILURE(StartTarvel("[Settings]\r\nAutoUpdate=0\r\n"));
    ASSERT_TRUE(test::WaitUntil([&] { return test::TrayPicture() != emptyTray; }, 10000));
    HWND menu = test::OpenTrayMenu(tarvel.id);
    ASSERT_NE(menu, nullptr) << "a right click on the icon opens no menu";
    // Pause, a separator, Statistics, Help, About, a separator, Option, Update, a separator, Exit.
    const POINT update = test::MenuRowCentre(menu, "i-iii-ii-i", 7);
    test::Xdo("mousemove " + std::to_string(update.x) + " " + std::to_string(update.y));
    Sleep(300);
    test::Screenshot("tray-menu-update");
    test::Xdo("click 1");
    ULONGLONG seenAt = 0;
    const DWORD pid = WaitForUpdaterProcess(15000, seenAt);
    ASSERT_NE(pid, 0u) << "no Updater started";
    HWND form = WaitForUpdaterWindow(pid);
    ASSERT_NE(form, nullptr) << "the Updater's window did not open";
    test::Screenshot("updater-from-tray");
    EXPECT_TRUE(Entries(form).empty());
    ClickButton(form, L"&Close");
}

TEST_F(TarvelStartsUpdater, OldLastUpdateStartsASilentCheckFiveSecondsAfterStart) {
    ASSERT_NO_FATAL_FAILURE(StartTarvel(
        "[Settings]\r\nAutoUpdate=1\r\nAutoRun=0\r\n[Update]\r\nLastUpdate=" + DaysAgo(20) +
        "\r\n"));
    // No server: the silent Updater fails its check and ends unseen.
    ASSERT_NO_FATAL_FAILURE(StopServer());
    ULONGLONG seenAt = 0;
    const DWORD pid = WaitForUpdaterProcess(15000, seenAt);
    ASSERT_NE(pid, 0u) << "no Updater started";
    const double after = (seenAt - started) / 1000.0;
    EXPECT_GE(after, 4.0);
    EXPECT_LE(after, 9.0);
    std::printf("silent Updater seen %.1f s after Tarvel's window\n", after);
    UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
    ASSERT_TRUE(process);
    // Its windows are looked at while it runs: once it has ended, none can show.
    bool seen = false;
    const bool ended = test::WaitUntil(
        [&] {
            seen = seen || UpdaterWindow(pid) != nullptr;
            return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
        },
        20000);
    EXPECT_TRUE(ended) << "the silent Updater stays";
    EXPECT_FALSE(seen) << "the silent Updater showed its window";
}

TEST_F(TarvelStartsUpdater, NoSilentCheckWhenAutoUpdateIsOff) {
    ASSERT_NO_FATAL_FAILURE(StartTarvel(
        "[Settings]\r\nAutoUpdate=0\r\nAutoRun=0\r\n[Update]\r\nLastUpdate=" + DaysAgo(20) +
        "\r\n"));
    ULONGLONG seenAt = 0;
    EXPECT_EQ(WaitForUpdaterProcess(15000, seenAt), 0u);
    EXPECT_TRUE(tarvel.Running());
    // The same start with the setting on has its check within that time (no server:
    // it ends unseen).
    tarvel.Kill();
    ASSERT_NO_FATAL_FAILURE(StopServer());
    WriteSettings("[Settings]\r\nAutoUpdate=1\r\nAutoRun=0\r\n[Update]\r\nLastUpdate=" +
                  DaysAgo(20) + "\r\n");
    tarvel = test::StartProcess(install + L"Tarvel.exe");
    ASSERT_NE(test::WaitForTarvelWindow(tarvel.id), nullptr);
    EXPECT_NE(WaitForUpdaterProcess(15000, seenAt), 0u)
        << "no silent check with the setting on either";
}

}  // namespace
