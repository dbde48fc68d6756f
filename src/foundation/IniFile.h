// Key-by-key access to an INI file through the system's profile routines,
// with the value conventions both programs share (date-times as Dates.h writes them).
#pragma once

#include <string>
#include <vector>

class IniFile {
public:
    static constexpr size_t MaxValueLength = 2047;
    static constexpr size_t KeyNamesBufferLength = 16384;

    explicit IniFile(std::wstring fileName) : fileName_(std::move(fileName)) {}
    const std::wstring& FileName() const { return fileName_; }

    std::wstring ReadString(const std::wstring& section, const std::wstring& key,
                            const std::wstring& def) const;
    int ReadInteger(const std::wstring& section, const std::wstring& key, int def) const;
    bool ReadBool(const std::wstring& section, const std::wstring& key, bool def) const;
    double ReadDateTime(const std::wstring& section, const std::wstring& key, double def) const;
    // Key names of a section in file order, as far as the fixed buffer reaches.
    std::vector<std::wstring> ReadSectionKeys(const std::wstring& section) const;
    bool KeyExists(const std::wstring& section, const std::wstring& key) const;

    // Each write goes straight to the file; a failure throws TarvelError
    // "Unable to write to <file>. <system text>".
    void WriteString(const std::wstring& section, const std::wstring& key,
                     const std::wstring& value) const;
    void WriteInteger(const std::wstring& section, const std::wstring& key, int value) const;
    void WriteBool(const std::wstring& section, const std::wstring& key, bool value) const;
    void WriteDateTime(const std::wstring& section, const std::wstring& key, double value) const;

private:
    std::wstring fileName_;
};
