#include "base/Text.h"

#include <windows.h>

namespace {

std::wstring CodePageToWide(std::string_view text, UINT codePage) {
    const int size = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), n);
    return wide;
}

}  // namespace

std::wstring AnsiToWide(std::string_view text) { return CodePageToWide(text, CP_ACP); }

std::string WideToUtf8(std::wstring_view text) {
    const int size = static_cast<int>(text.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), n, nullptr, nullptr);
    return bytes;
}

std::wstring TextFileToWide(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) {
        bytes.remove_prefix(2);
        std::wstring wide(bytes.size() / 2, L'\0');
        for (size_t i = 0; i < wide.size(); ++i)
            wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                           static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
        return wide;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
        return CodePageToWide(bytes, CP_UTF8);
    }
    return AnsiToWide(bytes);
}

std::wstring CutText(const std::wstring& text, size_t max) {
    if (text.size() <= max) return text;
    size_t n = max;
    if (n > 0 && IS_HIGH_SURROGATE(text[n - 1])) --n;
    return text.substr(0, n);
}
