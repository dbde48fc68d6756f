#include "foundation/IniFile.h"

#include <windows.h>

#include <algorithm>

#include "base/Errors.h"
#include "base/Numbers.h"
#include "foundation/Dates.h"
#include "foundation/FileSystem.h"

std::wstring IniFile::ReadString(const std::wstring& section, const std::wstring& key,
                                 const std::wstring& def) const {
    // The profile routines trim blanks off a default; a sentinel tells a missing
    // key, whose default then comes back exactly as given.
    static const wchar_t kMissing[] = L"\x01\x02";
    wchar_t buffer[MaxValueLength + 1];
    DWORD n = GetPrivateProfileStringW(section.c_str(), key.c_str(), kMissing, buffer,
                                       static_cast<DWORD>(std::size(buffer)), fileName_.c_str());
    std::wstring value(buffer, n);
    return value == kMissing ? def : value;
}

bool IniFile::KeyExists(const std::wstring& section, const std::wstring& key) const {
    static const wchar_t kMissing[] = L"\x01\x02";
    return ReadString(section, key, kMissing) != kMissing;
}

int IniFile::ReadInteger(const std::wstring& section, const std::wstring& key, int def) const {
    int value;
    return ParseInteger(ReadString(section, key, L""), value) ? value : def;
}

bool IniFile::ReadBool(const std::wstring& section, const std::wstring& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::ReadDateTime(const std::wstring& section, const std::wstring& key,
                             double def) const {
    double value;
    return TextToDateTime(ReadString(section, key, L""), value) ? value : def;
}

std::vector<std::wstring> IniFile::ReadSectionKeys(const std::wstring& section) const {
    std::vector<wchar_t> buffer(KeyNamesBufferLength, L'\0');
    DWORD n = GetPrivateProfileStringW(section.c_str(), nullptr, L"", buffer.data(),
                                       static_cast<DWORD>(buffer.size()), fileName_.c_str());
    std::vector<std::wstring> keys;
    const wchar_t* p = buffer.data();
    const wchar_t* end = buffer.data() + std::min<size_t>(n, buffer.size());
    while (p < end && *p) {
        keys.emplace_back(p);
        p += keys.back().size() + 1;
    }
    // A full buffer ends in a name cut short: that is not a key.
    if (n >= buffer.size() - 2 && !keys.empty()) keys.pop_back();
    return keys;
}

void IniFile::WriteString(const std::wstring& section, const std::wstring& key,
                          const std::wstring& value) const {
    // A file in the user's own folders is made with its folder when first written.
    ForceDirectories(ExtractFilePath(fileName_));
    ThrowLastErrorIf(
        !WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), fileName_.c_str()),
        L"Unable to write to " + fileName_);
}

void IniFile::WriteInteger(const std::wstring& section, const std::wstring& key, int value) const {
    WriteString(section, key, std::to_wstring(value));
}

void IniFile::WriteBool(const std::wstring& section, const std::wstring& key, bool value) const {
    WriteString(section, key, value ? L"1" : L"0");
}

void IniFile::WriteDateTime(const std::wstring& section, const std::wstring& key,
                            double value) const {
    WriteString(section, key, DateTimeToText(value));
}
