// How soon after a call ends the rest it held starts: the real main form with its real
// timers and its real call probe, which reads the current user's consent store, where
// this program writes what Windows writes when a program takes the microphone and lets
// it go. The delay runs from the stop's write to RestTimer enabled, timed on
// QueryPerformanceCounter; each sample writes it at another point of the work timer's
// second. Prints "samples N" and "call_end_to_rest min median max" in milliseconds.
// Usage: CallLatency [samples]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/FormBench.h"
#include "foundation/Meetings.h"
#include "reminder/FormMain.h"
#include "tests/support/Registry.h"
#include "tests/support/TestSupport.h"

namespace {

using bench::Milliseconds;
using bench::Now;

// Handles messages until the condition holds or the time is up; looks every 1 ms
// (test::PumpUntil looks every 10, too coarse for a figure in milliseconds).
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
    const LONGLONG start = Now();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (condition()) return true;
        if (Milliseconds(start, Now()) > timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
}

void WriteTime(HKEY key, const wchar_t* name, uint64_t time) {
    test::WriteRegistryValue(key, L"", name, REG_QWORD, test::QwordBytes(time));
}

// One call held a rest and ended; the delay, or a negative number when the rest was
// not held or did not start within 10 s.
double Measure(Texts& texts, int sample, int samples) {
    const test::TestKey call(HKEY_CURRENT_USER, std::wstring(ConsentStorePath) +
                                                    L"\\microphone\\NonPackaged\\C:#Bench#Call" +
                                                    std::to_wstring(sample) + L".exe");
    const uint64_t start = test::FileTimeNow();
    WriteTime(call.get(), L"LastUsedTimeStart", start);
    WriteTime(call.get(), L"LastUsedTimeStop", 0);
    auto form = std::make_unique<TMainForm>(texts);
    form->Create();
    double delay = -1;
    if (PumpUntil([&] { return form->Cycle.RestHeld(); }, 5000)) {
        // Somewhere else in the work timer's second each time.
        test::PumpFor(1000 * sample / samples);
        WriteTime(call.get(), L"LastUsedTimeStop", std::max(test::FileTimeNow(), start + 1));
        const LONGLONG ended = Now();
        if (PumpUntil([&] { return form->RestTimer.Enabled(); }, 10000))
            delay = Milliseconds(ended, Now());
    }
    form->Close();
    return delay;
}

}  // namespace

int main(int argc, char** argv) {
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    // The rest is due at the first tick and held by the call.
    const bench::FormInstallation installation(
        "WorkPeriod=0\r\nRestPeriod=1\r\nAlertMethod=9\r\nAutoRun=0\r\nAutoUpdate=0\r\n"
        "MicroBreaks=0\r\n");

    Texts texts;
    std::vector<double> delays;
    int status = 0;
    for (int i = 0; i < samples; ++i) {
        const double delay = Measure(texts, i, samples);
        if (delay < 0) {
            std::fprintf(stderr, "CallLatency: no held rest, or no start within 10 s (sample %d)\n",
                         i);
            status = 1;
            break;
        }
        delays.push_back(delay);
    }
    if (status == 0) {
        std::printf("samples %d\n", samples);
        bench::PrintFigure("call_end_to_rest", delays);
    }
    return status;
}
