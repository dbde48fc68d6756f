#include "base/Numbers.h"

bool ParseInteger(const std::wstring& text, int& value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    bool hex = false;
    if (i + 1 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X')) {
        hex = true;
        i += 2;
    }
    if (i >= text.size()) return false;
    unsigned long long acc = 0;
    for (; i < text.size(); ++i) {
        wchar_t c = text[i];
        unsigned digit;
        if (c >= L'0' && c <= L'9')
            digit = c - L'0';
        else if (hex && c >= L'a' && c <= L'f')
            digit = c - L'a' + 10;
        else if (hex && c >= L'A' && c <= L'F')
            digit = c - L'A' + 10;
        else
            return false;
        acc = acc * (hex ? 16 : 10) + digit;
        if (acc > 0xFFFFFFFFull) return false;
    }
    if (hex) {
        // Hexadecimal text covers the full 32-bit pattern, as 0xFFFFFFFF = -1.
        // Negated as unsigned: -0x80000000 stays INT_MIN instead of overflowing.
        unsigned bits = static_cast<unsigned>(acc);
        if (negative) bits = 0u - bits;
        value = static_cast<int>(bits);
        return true;
    }
    if (!negative && acc > 0x7FFFFFFFull) return false;
    if (negative && acc > 0x80000000ull) return false;
    value = negative ? static_cast<int>(-static_cast<long long>(acc)) : static_cast<int>(acc);
    return true;
}
