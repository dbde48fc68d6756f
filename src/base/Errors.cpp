#include "base/Errors.h"

#include "base/Text.h"

namespace {
// By hand: std::to_wstring links the wide printf machinery (some 25 KB), which the
// screen saver, linking this file for its barrier, otherwise never needs.
std::wstring DecimalText(DWORD n) {
    wchar_t digits[10];
    int first = 10;
    do {
        digits[--first] = static_cast<wchar_t>(L'0' + n % 10);
        n /= 10;
    } while (n != 0);
    return std::wstring(digits + first, digits + 10);
}
}  // namespace

std::wstring SystemErrorText(DWORD code) {
    wchar_t* buffer = nullptr;
    DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n ? std::wstring(buffer, n) : L"error " + DecimalText(code);
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return text;
}

std::wstring SystemErrorMessage(const std::wstring& context, DWORD code) {
    return context + L". " + SystemErrorText(code);
}

void ThrowSystemError(const std::wstring& context, DWORD code) {
    throw TarvelError(SystemErrorMessage(context, code));
}

void ThrowLastError(const std::wstring& context) { ThrowSystemError(context, GetLastError()); }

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

void TraceSwallowedError(const wchar_t* context) noexcept {
    try {
        const std::wstring line =
            std::wstring(L"Tarvel: ") + context + L": " + CurrentExceptionText() + L"\n";
        OutputDebugStringW(line.c_str());
    } catch (...) {
        OutputDebugStringW(L"Tarvel: an error was dropped\n");
    }
}

void TraceSystemError(const wchar_t* context, DWORD code) noexcept {
    try {
        const std::wstring line =
            std::wstring(L"Tarvel: ") + context + L": " + SystemErrorText(code) + L"\n";
        OutputDebugStringW(line.c_str());
    } catch (...) {
        OutputDebugStringW(L"Tarvel: an error was dropped\n");
    }
}

void TraceLastError(const wchar_t* context) noexcept {
    const DWORD code = GetLastError();
    TraceSystemError(context, code);
    SetLastError(code);
}
