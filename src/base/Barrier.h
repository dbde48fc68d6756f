// Every entry from Windows into our code (window and subclass procedures, hook
// procedures, thread entries) runs behind a barrier: the 32-bit compiler's
// exceptions cannot unwind through Win32 frames, so none may leave our code.
#pragma once

#include <string>

#include "base/Errors.h"  // CurrentExceptionText

// Where the barrier sends the text of an error it stopped: the application sets
// its error box (which passes a worker thread's text to the user-interface
// thread). Until one is set, the text goes to the debugger's output only.
using ErrorSink = void (*)(const std::wstring& text);
void SetErrorSink(ErrorSink sink);

// Gives the exception being handled to the error sink. Call only inside a catch block.
void ReportCurrentException() noexcept;

// Runs f; an exception it raises is reported and fallback returned instead.
template <class R, class F>
R Barrier(R fallback, F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        ReportCurrentException();
        return fallback;
    }
}

template <class F>
void Barrier(F&& f) noexcept {
    try {
        f();
    } catch (...) {
        ReportCurrentException();
    }
}
