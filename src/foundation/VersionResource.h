// The string information of a file's version resource, read without any window
// or component: the About dialog's TVersionInfo shows it, the Updater compares the
// installed programs' FileVersion with the catalogue's.
#pragma once

#include <array>
#include <string>

// The text of every property the file gives no information for.
inline constexpr wchar_t VersionInfoNotAvailable[] = L"<info not available>";

// Names of the version resource's string values; entry n fills property n.
inline constexpr const wchar_t* VersionInfoKeys[10] = {
    L"CompanyName",     L"FileDescription",  L"FileVersion", L"InternalName",   L"LegalCopyright",
    L"LegalTradeMarks", L"OriginalFilename", L"ProductName", L"ProductVersion", L"Comments",
};

// The ten key properties of the file at path, in the order of VersionInfoKeys;
// every one the file gives no information for is VersionInfoNotAvailable.
std::array<std::wstring, 10> ReadVersionStrings(const std::wstring& path);
// Its FileVersion text alone.
std::wstring ReadFileVersion(const std::wstring& path);
