// Text in a code page, as files and the C++ runtime hand it over.
#pragma once

#include <string>
#include <string_view>

// Bytes in the system's ANSI code page as wide text.
std::wstring AnsiToWide(std::string_view text);
