// How soon after a rest a pointer move starts the next work period: the real main
// form with its real hooks, the pointer moved by xdotool on the X side.
//
// Per sample three times on QueryPerformanceCounter: xdotool launched; the mouse
// hook's move count seen changed by the main thread, which wakes for the hook's
// message and otherwise looks every millisecond; WorkTimer enabled again by
// ActionEnableHookExecute. Then, for comparison, ActionEnableHook run directly.
// Prints one line per figure: name min median max, in milliseconds.
// Usage: HookLatency [samples]
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/Clock.h"
#include "foundation/Identity.h"
#include "foundation/Paths.h"
#include "reminder/FormMain.h"
#include "tests/support/TestSupport.h"
#include "ui/Application.h"
#include "ui/Timer.h"

namespace {

// The timers' clock, stepped by hand: no tick comes by itself while we measure.
ULONGLONG clockNow = 1000000;

void Tick(TMainForm& form) {
    clockNow += 1000;
    form.WorkTimer.DeliverDueTicks();
    form.RestTimer.DeliverDueTicks();
}

// Periods of 0 end at their first tick: from the work state two ticks reach rest over.
bool BringToRestOver(TMainForm& form) {
    for (int i = 0; i < 10 && !form.Cycle.RestFinished(); ++i) Tick(form);
    return form.Cycle.RestFinished() && !form.WorkTimer.Enabled() && !form.RestTimer.Enabled();
}

// Starts a Unix program and returns at once; Wine cannot wait for it anyway.
bool StartUnixProgram(std::wstring commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        return false;
    UniqueHandle process(info.hProcess), thread(info.hThread);
    return true;
}

struct Sample {
    double launchToHook, hookToWork, launchToWork;
};

// One move from rest over; false when the work timer did not start within 10 s.
bool Measure(TMainForm& form, int x, int y, Sample& sample) {
    const uint64_t movesBefore = form.MouseHook.MovesSeen();
    const std::wstring command =
        L"/usr/bin/xdotool mousemove " + std::to_wstring(x) + L" " + std::to_wstring(y);
    const LONGLONG launched = Now();
    if (!StartUnixProgram(command)) return false;
    LONGLONG hooked = 0, restarted = 0;
    for (;;) {
        // Looked at before the hook's message is handled: the hook thread counts
        // the move, then posts.
        if (!hooked && form.MouseHook.MovesSeen() != movesBefore) hooked = Now();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        const LONGLONG t = Now();
        if (form.WorkTimer.Enabled()) {
            restarted = t;
            break;
        }
        if (Milliseconds(launched, t) > 10000) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    if (!hooked) hooked = restarted;
    sample.launchToHook = Milliseconds(launched, hooked);
    sample.hookToWork = Milliseconds(hooked, restarted);
    sample.launchToWork = Milliseconds(launched, restarted);
    return true;
}

void PrintFigure(const char* name, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    std::printf("%s %.1f %.1f %.1f\n", name, values.front(), median, values.back());
}

}  // namespace

int main(int argc, char** argv) {
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    Application::Instance().Initialize(
        {identity::ApplicationClass, identity::TarvelTitle, identity::FormClass});
    test::TempDir dir;
    SetAppDirOverride(dir.Path());
    test::CreateFolders(dir / L"Language\\");
    test::CreateFolders(dir / L"Music\\Info\\");
    test::CreateFolders(dir / L"Help\\");
    test::WriteFileBytes(GetSettingsFileName(),
                         "[Settings]\r\nWorkPeriod=0\r\nRestPeriod=0\r\nAlertMethod=9\r\n"
                         "AutoRun=0\r\nAutoUpdate=0\r\nCanInterrupt=0\r\n");
    Timer::SetClockForTests([] { return clockNow; });
    test::BoxWatcher boxes;  // a box (F4 taken by another program) must not stop us

    Texts texts;
    auto form = std::make_unique<TMainForm>(texts);
    form->Create();
    int status = 0;
    if (!form->MouseHook.Active()) {
        std::fprintf(stderr, "HookLatency: the mouse hook did not start\n");
        status = 1;
    }

    std::vector<double> launchToHook, hookToWork, launchToWork, handler;
    // The first move only warms up (xdotool from disk, first hook call): not counted.
    for (int i = 0; status == 0 && i <= samples; ++i) {
        test::PumpFor(300);  // what the last move left in the queue goes first
        if (!BringToRestOver(*form)) {
            std::fprintf(stderr, "HookLatency: the form did not reach rest over\n");
            status = 1;
            break;
        }
        Sample s{};
        if (!Measure(*form, 400 + (i % 2) * 40, 300 + (i % 2) * 30, s)) {
            std::fprintf(stderr, "HookLatency: no restart within 10 s of a move (sample %d)\n", i);
            status = 1;
            break;
        }
        if (i == 0) continue;
        launchToHook.push_back(s.launchToHook);
        hookToWork.push_back(s.hookToWork);
        launchToWork.push_back(s.launchToWork);
    }
    // The handler's own share: the same restart with no input involved.
    for (int i = 0; status == 0 && i < samples; ++i) {
        test::PumpFor(50);
        if (!BringToRestOver(*form)) {
            std::fprintf(stderr, "HookLatency: the form did not reach rest over\n");
            status = 1;
            break;
        }
        const LONGLONG start = Now();
        form->ActionEnableHook.Execute();
        handler.push_back(Milliseconds(start, Now()));
        if (!form->WorkTimer.Enabled()) {
            std::fprintf(stderr, "HookLatency: ActionEnableHook did not restart the work timer\n");
            status = 1;
        }
    }
    if (status == 0) {
        std::printf("samples %d\n", samples);
        PrintFigure("launch_to_work", launchToWork);
        PrintFigure("launch_to_hook", launchToHook);
        PrintFigure("hook_to_work", hookToWork);
        PrintFigure("handler", handler);
    }

    form->Close();
    form.reset();
    Timer::SetClockForTests(nullptr);
    SetAppDirOverride(L"");
    return status;
}
