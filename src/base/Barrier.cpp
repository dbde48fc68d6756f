#include "base/Barrier.h"

#include <windows.h>

#include <atomic>
#include <exception>

#include "base/Errors.h"
#include "base/Text.h"

namespace {
// Read from any thread (hook and worker threads report too).
std::atomic<ErrorSink> errorSink{nullptr};
}  // namespace

void SetErrorSink(ErrorSink sink) { errorSink.store(sink); }

void ReportCurrentException() noexcept {
    try {
        const std::wstring text = CurrentExceptionText();
        if (ErrorSink sink = errorSink.load()) {
            sink(text);
            return;
        }
        OutputDebugStringW((L"Tarvel: " + text + L"\n").c_str());
    } catch (...) {
        TraceSwallowedError(L"error report");
    }
}
