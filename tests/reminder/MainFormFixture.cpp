#include "foundation/Dates.h"
#include "foundation/FileSystem.h"
#include "foundation/LogonEntry.h"
#include "foundation/Paths.h"
#include "foundation/ProgramState.h"
#include "tests/reminder/MainFormFixture.h"

#include "base/ApplicationWindow.h"
#include "foundation/Identity.h"

std::atomic<ULONGLONG> MainFormTest::now{0};

namespace {
constexpr Pause::UtcTicks kUnixEpoch = 116444736000000000ull;  // 1 January 1970 as FILETIME
constexpr ULONGLONG kStartClock = 1000000;                     // the timers' clock at SetUp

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
    now = kStartClock;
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

std::string MainFormTest::Record() const {
    return test::ReadFileBytes(GetRecordFileName());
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
    form->UtcNow = [this] {
        ++clockAsked;
        return UtcNow();
    };
    form->LocalNow = [this] {
        ++clockAsked;
        return LocalAt(UtcNow());
    };
    form->UtcToLocal = [this](Pause::UtcTicks utc) { return std::optional(LocalAt(utc)); };
    form->LocalToUtc = [this](const LocalTime& local) {
        return std::optional(UtcOf(local) - zoneMinutes * Pause::TicksPerMinute);
    };
    // The record's lines carry the same wall time, read without counting as the form's.
    form->RecordTime = [this] {
        const Pause::UtcTicks local = UtcNow() + zoneMinutes * Pause::TicksPerMinute;
        const FILETIME file = TicksFileTime(local);
        SYSTEMTIME time{};
        FileTimeToSystemTime(&file, &time);
        return IsoLocalTime(time, static_cast<int>(zoneMinutes));
    };
    form->Create();
    SetApplicationWindow(probe);
}

void MainFormTest::StartAfresh(const std::string& settings) {
    form.reset();
    now = kStartClock;
    ProgramState::Current().RecordPause({});
    DeleteFileW(GetRecordFileName().c_str());
    WriteSettings(settings);
    Start();
}

void MainFormTest::Tick(int seconds) {
    for (int i = 0; i < seconds; ++i) {
        now += 1000;
        form->WorkTimer.DeliverDueTicks();
        form->RestTimer.DeliverDueTicks();
        form->TimerCheck.DeliverDueTicks();
    }
}

Pause::UtcTicks MainFormTest::UtcOf(const LocalTime& time) {
    const long long minutes = time.DayNumber() * 1440 + time.MinuteOfDay();
    return kUnixEpoch + static_cast<Pause::UtcTicks>(minutes) * Pause::TicksPerMinute;
}

Pause::UtcTicks MainFormTest::UtcNow() const {
    return utcAtStart + (now.load() - kStartClock) * 10000;
}

LocalTime MainFormTest::LocalAt(Pause::UtcTicks utc) const {
    const long long minutes =
        static_cast<long long>((utc - kUnixEpoch) / Pause::TicksPerMinute) + zoneMinutes;
    return LocalTime{1970, 1, 1, 0, 0}.MinutesLater(minutes);
}

void MainFormTest::RunWorkOut() {
    for (int guard = 0; guard < 100000 && form->WorkTimer.Enabled(); ++guard) Tick();
}
