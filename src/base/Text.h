// Text in a code page, as files and the C++ runtime hand it over, and text held
// to a length.
#pragma once

#include <string>
#include <string_view>

// Bytes in the system's ANSI code page as wide text.
std::wstring AnsiToWide(std::string_view text);

// Wide text as UTF-8 bytes (an unpaired surrogate becomes U+FFFD).
std::string WideToUtf8(std::wstring_view text);

// A text file's bytes as wide text: UTF-16LE or UTF-8 when the file starts with
// that byte-order mark (dropped), otherwise the system's ANSI code page.
std::wstring TextFileToWide(std::string_view bytes);

// The first max UTF-16 units at most, never ending inside a surrogate pair.
std::wstring CutText(const std::wstring& text, size_t max);
