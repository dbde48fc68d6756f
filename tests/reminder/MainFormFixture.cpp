#include "foundation/FileSystem.h"
#include "foundation/LogonEntry.h"
#include "foundation/Paths.h"
#include "tests/reminder/MainFormFixture.h"

#include "base/ApplicationWindow.h"
#include "foundation/Identity.h"

std::atomic<ULONGLONG> MainFormTest::now{0};

namespace {
std::vector<LPARAM>* recording = nullptr;

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_MONITORPOWER) {
        if (recording) recording->push_back(lp);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}
}  // namespace

void MainFormTest::SetUp() {
    Application::Instance().Initialize(
        {identity::ApplicationClass, identity::TarvelTitle, identity::FormClass});
    SetAppDirOverride(dir.Path());
    test::CreateFolders(dir / L"Language\\");
    test::CreateFolders(dir / L"Music\\Info\\");
    test::CreateFolders(dir / L"Help\\");
    now = 1000000;
    Timer::SetClockForTests([] { return now.load(); });
    WNDCLASSW wc{};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MonitorProbe";
    RegisterClassW(&wc);
    probe = CreateWindowW(L"MonitorProbe", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                          wc.hInstance, nullptr);
    recording = &monitor;
}

void MainFormTest::TearDown() {
    if (form && !form->Closed()) form->Close();
    form.reset();
    recording = nullptr;
    SetApplicationWindow(Application::Instance().Handle());
    DestroyWindow(probe);
    Timer::SetClockForTests(nullptr);
    SetAppDirOverride(L"");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, RunKeyPath, ExtractFileName(GetExeFileName()).c_str());
}

void MainFormTest::WriteSettings(const std::string& lines) {
    test::WriteFileBytes(GetSettingsFileName(), "[Settings]\r\n" + lines);
}

void MainFormTest::Start() {
    form = std::make_unique<TMainForm>(texts);
    form->Presence.sleptMs = [this] { return sleptMs; };
    form->Presence.idleMs = [this] { return idleMs; };
    form->Presence.notificationState = [this] {
        ++shellAsked;
        return shellState;
    };
    form->InCall = [this] {
        ++callAsked;
        return inCall;
    };
    form->Create();
    SetApplicationWindow(probe);
}

void MainFormTest::Tick(int seconds) {
    for (int i = 0; i < seconds; ++i) {
        now += 1000;
        form->WorkTimer.DeliverDueTicks();
        form->RestTimer.DeliverDueTicks();
        form->TimerCheck.DeliverDueTicks();
    }
}

void MainFormTest::RunWorkOut() {
    for (int guard = 0; guard < 100000 && form->WorkTimer.Enabled(); ++guard) Tick();
}
