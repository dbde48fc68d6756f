// The error a handler raises when it cannot do its job; the application shows
// its text in the standard error box.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

class TarvelError : public std::exception {
public:
    explicit TarvelError(std::wstring message) : message_(std::move(message)) {}
    const std::wstring& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return "TarvelError"; }

private:
    std::wstring message_;
};

// The system's text for an error code (GetLastError), without the line break.
std::wstring SystemErrorText(DWORD code);

// "<context>. <system text>": the one form a failed system call is told in, thrown
// below or returned where a caller hands out a text instead of throwing.
std::wstring SystemErrorMessage(const std::wstring& context, DWORD code);

// Throws TarvelError "<context>. <system text>" for the given code, or for the
// calling thread's last error; the one way a failed system call becomes an error.
[[noreturn]] void ThrowSystemError(const std::wstring& context, DWORD code);
[[noreturn]] void ThrowLastError(const std::wstring& context);

// The same, only when the call failed: `ThrowLastErrorIf(!CreateX(...), L"Cannot ...")`
// for calls that report through the last error, `ThrowIfWin32Error(RegOpenKeyExW(...),
// L"Cannot ...")` for calls that return their error code (ERROR_SUCCESS passes).
inline void ThrowLastErrorIf(bool failed, const wchar_t* context) {
    if (failed) ThrowLastError(context);
}
inline void ThrowLastErrorIf(bool failed, const std::wstring& context) {
    if (failed) ThrowLastError(context);
}
inline void ThrowIfWin32Error(DWORD code, const wchar_t* context) {
    if (code != ERROR_SUCCESS) ThrowSystemError(context, code);
}
inline void ThrowIfWin32Error(DWORD code, const std::wstring& context) {
    if (code != ERROR_SUCCESS) ThrowSystemError(context, code);
}

// The text of the exception being handled; call only inside a catch block.
std::wstring CurrentExceptionText() noexcept;

// An error dropped on purpose leaves this one line for a debugger or DebugView:
// "Tarvel: <context>: <text of the exception being handled>". Call only inside a
// catch block.
void TraceSwallowedError(const wchar_t* context) noexcept;

// The same line for a failed call whose failure is ignored on purpose where no
// exception is raised: "Tarvel: <context>: <system text of the code>", for the
// last error (which is left as it was) or a returned code (ERROR_SUCCESS passes).
void TraceSystemError(const wchar_t* context, DWORD code) noexcept;
void TraceLastError(const wchar_t* context) noexcept;
inline void TraceLastErrorIf(bool failed, const wchar_t* context) noexcept {
    if (failed) TraceLastError(context);
}
inline void TraceIfWin32Error(DWORD code, const wchar_t* context) noexcept {
    if (code != ERROR_SUCCESS) TraceSystemError(context, code);
}
