// The Updater as a new user meets it: the release installed by its setup program
// (the 64-bit twin) on a machine where Tarvel was never installed, the same release
// published with the publisher's tool now, and the installed programs against it.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <string>
#include <vector>

#include "Settings.h"
#include "TestSupport.h"
#include "Utilities.h"

namespace {

using test::Narrow;
using test::Widen;

std::string ServerDir() { return Narrow(test::EnvVar(L"TARVEL_RUNTIME")) + "/update-installed-e2e"; }
std::wstring ServerDirWin() { return test::UnixToWindowsPath(Widen(ServerDir())) + L"\\"; }
std::string SiteTool() { return Narrow(test::EnvVar(L"TARVEL_SOURCE")) + "/tests/servers/update_site.py"; }

test::UnixResult Site(const std::string& arguments) {
    return test::RunUnix("python3 '" + SiteTool() + "' " + arguments, 60000);
}

class WebServer : public ::testing::Environment {
public:
    void SetUp() override {
        Site("stop '" + ServerDir() + "'");
        test::RemoveTree(ServerDirWin());
        const test::UnixResult r = Site("serve '" + ServerDir() + "' " + std::to_string(UPDATE_PORT));
        ASSERT_TRUE(r.finished && r.exitCode == 0) << r.output;
    }
    void TearDown() override { Site("stop '" + ServerDir() + "'"); }
};
const auto* const webServer = ::testing::AddGlobalTestEnvironment(new WebServer);

// Publishes this build's installation folder ("release") or it with the next
// Tarvel.scr ("saver"), stamped with the time of publishing.
void Publish(const std::string& kind) {
    const test::UnixResult r =
        Site("publish '" + ServerDir() + "' " + kind + " --dist '" + Narrow(test::EnvVar(L"TARVEL_DIST")) +
             "' --next '" + Narrow(test::EnvVar(L"TARVEL_NEXT")) + "' --key '" +
             Narrow(test::EnvVar(L"TARVEL_SIGNING")) + "/catalogue.key' --publish '" +
             Narrow(test::EnvVar(L"TARVEL_SOURCE")) + "/tools/publish'");
    ASSERT_TRUE(r.finished && r.exitCode == 0) << r.output;
}

std::string AccessLog() { return test::ReadFileBytes(ServerDirWin() + L"nginx\\access.log"); }

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = L"";
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

HWND VisibleUpdaterWindow(DWORD pid) {
    for (HWND w : test::FindTopWindows(L"TarvelForm", L"Updat Tarvel", pid))
        if (IsWindowVisible(w)) return w;
    return nullptr;
}

struct ChildQuery {
    const wchar_t* cls;
    const wchar_t* text;
    HWND found = nullptr;
};

BOOL CALLBACK MatchChild(HWND child, LPARAM lp) {
    auto* q = reinterpret_cast<ChildQuery*>(lp);
    wchar_t cls[64] = L"", text[128] = L"";
    GetClassNameW(child, cls, 64);
    InternalGetWindowText(child, text, 128);
    if (_wcsicmp(cls, q->cls) == 0 && (!q->text || wcscmp(text, q->text) == 0)) {
        q->found = child;
        return FALSE;
    }
    return TRUE;
}

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text = nullptr) {
    ChildQuery q{cls, text};
    EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&q));
    return q.found;
}

std::vector<std::wstring> Entries(HWND form) {
    std::vector<std::wstring> entries;
    HWND list = Child(form, L"ListBox");
    if (!list) return entries;
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[512] = L"";
        if (SendMessageW(list, LB_GETTEXTLEN, i, 0) < 512)
            SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

std::string Joined(const std::vector<std::wstring>& entries) {
    std::string all;
    for (const auto& e : entries) all += Narrow(e) + "|";
    return all;
}

class InstalledUpdater : public ::testing::Test {
protected:
    void SetUp() override {
        setup = test::UnixToWindowsPath(test::EnvVar(L"TARVEL_SETUP"));
        ASSERT_TRUE(test::PathExists(setup)) << Narrow(setup);
        installDir = ShellFolder(CSIDL_LOCAL_APPDATA) + L"\\Programs\\Tarvel\\";
    }
    void TearDown() override {
        for (DWORD pid : test::ProcessesNamed(L"Updater.exe")) test::KillProcess(pid);
        for (HWND w : test::FindTopWindows(L"TApplication", L"Tarvel")) test::KillProcess(test::ProcessOf(w));
        RegDeleteKeyValueW(HKEY_CURRENT_USER, RunKeyPath, L"Tarvel.exe");
    }
    void Install() const {
        const test::Process run = test::StartProcess(setup, L"/S");
        ASSERT_TRUE(run.handle);
        ASSERT_TRUE(run.WaitForExit(120000)) << "the setup program does not end";
        EXPECT_EQ(run.ExitCode(), 0u);
        ASSERT_TRUE(test::PathExists(installDir + L"Updater.exe"));
        ASSERT_TRUE(test::PathExists(installDir + L"Tarvel.scr"));
    }

    std::wstring setup, installDir;
};

// The first thing every new user sees: Tarvel's own silent check, 5 s after its
// first start, of a catalogue that holds exactly what the setup program installed.
TEST_F(InstalledUpdater, AFreshInstallationsAutomaticCheckOfTheSameReleaseOffersNothingAndEndsUnseen) {
    ASSERT_NO_FATAL_FAILURE(Install());
    ASSERT_NO_FATAL_FAILURE(Publish("release"));
    const int catalogueBefore = Count(AccessLog(), "GET /Tarvel3/Update.ini ");
    // No settings file: AutoUpdate on, LastUpdate empty, as after every setup.
    ASSERT_FALSE(test::PathExists(test::UserSettingsFile(installDir)));
    test::Process tarvel = test::StartProcess(installDir + L"Tarvel.exe");
    ASSERT_TRUE(tarvel.handle);
    ASSERT_NE(test::WaitForTarvelWindow(tarvel.id), nullptr);
    DWORD updater = 0;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            const auto found = test::ProcessesNamed(L"Updater.exe");
            if (!found.empty()) updater = found[0];
            return updater != 0;
        },
        30000))
        << "Tarvel started no silent check";
    bool seen = false;
    const bool ended = test::WaitUntil(
        [&] {
            seen = seen || VisibleUpdaterWindow(updater) != nullptr;
            return test::ProcessesNamed(L"Updater.exe").empty();
        },
        60000);
    if (seen) {
        if (HWND form = VisibleUpdaterWindow(updater)) ADD_FAILURE() << "offered: " << Joined(Entries(form));
    }
    ASSERT_TRUE(ended) << "the silent check does not end";
    EXPECT_FALSE(seen) << "the silent check showed its window";
    const std::string log = AccessLog();
    EXPECT_EQ(Count(log, "GET /Tarvel3/Update.ini "), catalogueBefore + 1) << "the catalogue was not checked once";
    EXPECT_EQ(Count(log, "GET /Tarvel3/Update/"), 0) << "a file was fetched";
    // The run was recorded: the next check is 15 days away.
    std::wstring text(64, L'\0');
    text.resize(GetPrivateProfileStringW(L"Update", L"LastUpdate", L"", text.data(), 64,
                                         test::UserSettingsFile(installDir).c_str()));
    EXPECT_FALSE(text.empty()) << "LastUpdate not written";
}

// A changed Tarvel.scr is the installation's: it lands beside Tarvel.exe, never in
// the system's folder (which the tests, as root under Wine, could write).
TEST_F(InstalledUpdater, AChangedTarvelScrIsInstalledBesideTarvelExe) {
    ASSERT_NO_FATAL_FAILURE(Install());
    ASSERT_NO_FATAL_FAILURE(Publish("saver"));
    const std::wstring systemSaver = GetScreenSaverDir() + L"Tarvel.scr";
    const bool systemHadOne = test::PathExists(systemSaver);
    const std::string systemBefore = systemHadOne ? test::ReadFileBytes(systemSaver) : "";
    const std::string published =
        test::ReadFileBytes(ServerDirWin() + L"site\\Tarvel3\\Update\\Tarvel.scr");
    ASSERT_FALSE(published.empty());
    ASSERT_NE(test::ReadFileBytes(installDir + L"Tarvel.scr"), published);
    test::WriteFileBytes(test::UserSettingsFile(installDir), "[Settings]\r\nAutoUpdate=0\r\n");

    test::Process updater = test::StartProcess(installDir + L"Updater.exe");
    ASSERT_TRUE(updater.handle);
    HWND form = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] { return (form = VisibleUpdaterWindow(updater.id)) != nullptr; }, 20000));
    PostMessageW(Child(form, L"Button", L"Ch&eck"), BM_CLICK, 0, 0);
    ASSERT_TRUE(test::WaitUntil(
        [&] { return Entries(form).size() == 1 && IsWindowEnabled(Child(form, L"Button", L"&Update")); }, 30000))
        << Joined(Entries(form));
    EXPECT_EQ(Entries(form), std::vector<std::wstring>{L"[S]Tarvel.scr"});
    PostMessageW(Child(form, L"Button", L"&Update"), BM_CLICK, 0, 0);
    ASSERT_TRUE(test::WaitUntil(
        [&] { return Entries(form) == std::vector<std::wstring>{L"[S]Tarvel.scr -> Success!"}; }, 60000))
        << Joined(Entries(form));
    test::Screenshot("updater-installation-saver");
    EXPECT_EQ(test::ReadFileBytes(installDir + L"Tarvel.scr"), published);
    EXPECT_FALSE(test::PathExists(installDir + L"Tarvel.scr.tmp"));
    EXPECT_EQ(test::PathExists(systemSaver), systemHadOne);
    if (systemHadOne) {
        EXPECT_EQ(test::ReadFileBytes(systemSaver), systemBefore);
    }
    PostMessageW(Child(form, L"Button", L"&Close"), BM_CLICK, 0, 0);
    EXPECT_TRUE(updater.WaitForExit(15000));
}

}  // namespace
