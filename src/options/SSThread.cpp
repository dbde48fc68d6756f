#include "options/SSThread.h"

#include <atomic>
#include <memory>

#include "base/Barrier.h"
#include "base/Errors.h"
#include "foundation/Shell.h"

namespace {
std::atomic<long> running{0};
// How long the start may wait for the screen saver to be ready for input.
constexpr DWORD kInputIdleWait = 30000;
}  // namespace

TSSThread::TSSThread(bool createSuspended, std::wstring fileName, HWND parentWnd) {
    // The thread owns its fields and frees them when it ends, so the object can go
    // away at any time.
    auto fields = std::make_unique<Fields>(Fields{std::move(fileName), parentWnd});
    ++running;
    thread_.reset(CreateThread(nullptr, 0, ThreadMain, fields.get(),
                               createSuspended ? CREATE_SUSPENDED : 0, nullptr));
    if (!thread_) {
        TraceLastError(L"screen saver preview");
        --running;
        return;
    }
    fields.release();
    SetThreadPriority(thread_.get(), THREAD_PRIORITY_NORMAL);
    if (createSuspended) ResumeThread(thread_.get());
}

TSSThread::~TSSThread() = default;

bool TSSThread::Finished() const { return !thread_ || WaitFor(0); }

bool TSSThread::WaitFor(DWORD milliseconds) const {
    return !thread_ || WaitForSingleObject(thread_.get(), milliseconds) == WAIT_OBJECT_0;
}

long TSSThread::Running() { return running.load(); }

std::wstring TSSThread::PreviewCommandLine(const std::wstring& fileName, HWND parentWnd) {
    return L"\"" + fileName + L"\" /P " +
           std::to_wstring(static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(parentWnd)));
}

DWORD WINAPI TSSThread::ThreadMain(void* fields) {
    std::unique_ptr<Fields> owned(static_cast<Fields*>(fields));
    Barrier([&] { Execute(*owned); });
    owned.reset();
    --running;
    return 0;
}

void TSSThread::Execute(const Fields& fields) {
    // The program is named on its own too, so nothing in the path can make the
    // command line start another one. A failed start is not reported.
    const UniqueProcess started = StartProgram(
        PreviewCommandLine(fields.FFileName, fields.FParentWnd), {.program = fields.FFileName});
    if (started)
        WaitForInputIdle(started.process.get(), kInputIdleWait);
    else
        TraceLastError(L"screen saver preview");
}
