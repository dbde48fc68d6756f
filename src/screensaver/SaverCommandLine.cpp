#include "screensaver/SaverCommandLine.h"

#include <cstdint>
#include <cwctype>

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

HWND WindowFromDecimal(const std::wstring& text) {
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) negative = text[at++] == L'-';
    uint64_t value = 0;
    size_t digits = 0;
    for (; at < text.size() && iswdigit(text[at]); ++at, ++digits)
        value = value * 10 + (text[at] - L'0');
    if (digits == 0) return nullptr;
    if (negative) value = ~value + 1;
    // Window handles have 32 significant bits, sign-extended on 64-bit Windows; a
    // 32-bit caller prints them unsigned, so the low half is what counts.
    const auto low = static_cast<int32_t>(static_cast<uint32_t>(value));
    return reinterpret_cast<HWND>(static_cast<intptr_t>(low));
}

SaverCommand ParseSaverCommandLine(const std::wstring& arguments) {
    SaverCommand command;
    size_t at = 0;
    while (at < arguments.size() && IsBlank(arguments[at])) ++at;
    if (at == arguments.size()) return command;  // no argument: the settings, without owner
    if (arguments[at] != L'/' && arguments[at] != L'-') return command;
    ++at;
    const wchar_t option = at < arguments.size() ? towlower(arguments[at++]) : L'\0';
    while (at < arguments.size() && (IsBlank(arguments[at]) || arguments[at] == L':')) ++at;
    const HWND window = WindowFromDecimal(arguments.substr(at));
    switch (option) {
        case L's': command.mode = SaverMode::FullScreen; break;
        case L'p':
            command.mode = window ? SaverMode::Preview : SaverMode::Nothing;
            command.window = window;
            break;
        case L'a': command.mode = SaverMode::Nothing; break;
        case L'c': command.window = window; break;
        default:
            // Windows shows the settings for anything it does not know.
            break;
    }
    return command;
}
