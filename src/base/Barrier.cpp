#include "Barrier.h"

#include <windows.h>

#include <atomic>
#include <exception>

#include "Errors.h"
#include "Text.h"

namespace {
// Read from any thread (hook and worker threads report too).
std::atomic<ErrorSink> errorSink{nullptr};
}  // namespace

void SetErrorSink(ErrorSink sink) { errorSink.store(sink); }

std::wstring CurrentExceptionText() noexcept {
    try {
        try {
            throw;
        } catch (const TarvelError& e) {
            return e.Message();
        } catch (const std::exception& e) {
            std::wstring text = AnsiToWide(e.what());
            return text.empty() ? L"Unknown error" : text;
        } catch (...) {
            return L"Unknown error";
        }
    } catch (...) {
        return std::wstring();  // no memory left even for the text
    }
}

void ReportCurrentException() noexcept {
    try {
        const std::wstring text = CurrentExceptionText();
        if (ErrorSink sink = errorSink.load()) {
            sink(text);
            return;
        }
        OutputDebugStringW((L"Tarvel: " + text + L"\n").c_str());
    } catch (...) {
    }
}
