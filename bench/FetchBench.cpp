// One download through the Updater's HTTP client, as the Updater fetches a
// component: the body streamed into a file. Prints "<bytes> <seconds> <peak KiB>":
// the body's size, the transfer time and the process's peak working set.
//   FetchBench.exe URL TARGET_FILE
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "base/Errors.h"
#include "base/Handles.h"
#include "updater/HttpClient.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: FetchBench URL TARGET_FILE\n");
        return 2;
    }
    try {
        UniqueFile file(CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            std::fprintf(stderr, "cannot create the target file (error %lu)\n", GetLastError());
            return 1;
        }
        HttpClient client;
        // What the Updater's progress bar does per chunk: cheap, but it runs.
        uint64_t seen = 0;
        client.OnWork = [&seen](uint64_t count) { seen = count; };
        LARGE_INTEGER frequency, start, end;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        const uint64_t bytes = client.Get(argv[1], file.get(), uint64_t(256) << 20);
        QueryPerformanceCounter(&end);
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof memory;
        GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
        std::printf("%llu %.6f %llu\n", static_cast<unsigned long long>(bytes),
                    double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart),
                    static_cast<unsigned long long>(memory.PeakWorkingSetSize / 1024));
        return seen == bytes ? 0 : 1;
    } catch (const TarvelError& error) {
        std::fprintf(stderr, "%ls\n", error.Message().c_str());
        return 1;
    }
}
