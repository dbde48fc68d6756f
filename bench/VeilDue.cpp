// How late the first short break's veil shows: the real Tarvel.exe, started with a
// one-minute interval, the pointer moved by xdotool while it works. From its main
// form's window appearing (its work period starts as the form is made) to its veil
// window appearing, less the minute, on QueryPerformanceCounter; both looked for
// every millisecond. The last move comes three seconds before the minute ends, so
// no xdotool run stalls the looking when the veil falls due.
// Prints "veil_due_to_shown <ms>" per sample.
// Usage: VeilDue TARVEL_EXE [samples]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/Clock.h"
#include "foundation/Identity.h"
#include "tests/support/Processes.h"
#include "tests/support/UnixSide.h"

namespace {

constexpr double kIntervalMs = 60000;

bool VeilShown(DWORD processId) {
    for (HWND w : test::FindTopWindows(L"TarvelVeil", L"", processId))
        if (IsWindowVisible(w)) return true;
    return false;
}

bool MainFormShown(DWORD processId) {
    return !test::FindTopWindows(identity::FormClass, identity::MainFormCaption, processId).empty();
}

// One start of Tarvel.exe; false with a message when a window did not come.
bool Measure(const std::wstring& exe, double& lateMs) {
    const test::Process tarvel = test::StartProcess(exe);
    if (!tarvel.handle) {
        std::fprintf(stderr, "VeilDue: cannot start Tarvel.exe (error %lu)\n", GetLastError());
        return false;
    }
    LONGLONG started = 0;
    for (const LONGLONG launched = bench::Now(); !started; Sleep(1)) {
        if (MainFormShown(tarvel.id))
            started = bench::Now();
        else if (bench::Milliseconds(launched, bench::Now()) > 30000 || !tarvel.Running()) {
            std::fprintf(stderr, "VeilDue: Tarvel's main form did not come\n");
            tarvel.Kill();
            return false;
        }
    }
    double nextMove = 0;
    int moves = 0;
    for (;; Sleep(1)) {
        const LONGLONG now = bench::Now();
        if (VeilShown(tarvel.id)) {
            lateMs = bench::Milliseconds(started, now) - kIntervalMs;
            break;
        }
        const double since = bench::Milliseconds(started, now);
        if (since > kIntervalMs + 30000 || !tarvel.Running()) {
            std::fprintf(stderr, "VeilDue: no veil within 90 s\n");
            tarvel.Kill();
            return false;
        }
        if (since >= nextMove && since < kIntervalMs - 3000) {
            test::Xdo("mousemove " + std::to_string(500 + moves++ % 2) + " 400");
            nextMove = since + 2000;
        }
    }
    tarvel.Kill();
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: VeilDue TARVEL_EXE [samples]\n");
        return 2;
    }
    const std::wstring exe = argv[1];
    const int samples = argc > 2 ? std::max(1, _wtoi(argv[2])) : 1;
    for (int i = 0; i < samples; ++i) {
        double late = 0;
        if (!Measure(exe, late)) return 1;
        std::printf("veil_due_to_shown %.1f\n", late);
        std::fflush(stdout);
    }
    return 0;
}
