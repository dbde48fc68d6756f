// Whole numbers written as text, read the one way every file and field shares.
#pragma once

#include <string>

// Decimal with an optional sign, or hexadecimal after "0x"/"0X" covering the full
// 32-bit pattern (0xFFFFFFFF is -1). Blanks, other prefixes, trailing text and
// values out of range are not numbers: the result is false and value is untouched.
bool ParseInteger(const std::wstring& text, int& value);
