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
