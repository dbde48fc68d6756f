// The string information of a file's version resource as fourteen text
// properties. Both programs use it: the About dialog shows the running program's
// FileVersion, the Updater compares installed programs with the catalogue.
#pragma once

#include <array>
#include <string>

#include "foundation/VersionResource.h"
#include "ui/Component.h"

// Splits a FileVersion text into major, minor, release and build at its first
// three separators ("." if it has one, else ","). A missing separator leaves its
// part empty and everything in the parts after it; text without either
// separator gives the placeholder in all four.
std::array<std::wstring, 4> SplitFileVersion(const std::wstring& text);

class TVersionInfo : public Component {
public:
    // Reads the running executable's version information.
    explicit TVersionInfo(Component* owner, std::wstring name = L"VersionInfo");

    // Reads the version resource of the file at path; every property is replaced.
    void GetInfo(const std::wstring& path);

    const std::wstring& CompanyName() const { return values_[0]; }
    const std::wstring& FileDescription() const { return values_[1]; }
    const std::wstring& FileVersion() const { return values_[2]; }
    const std::wstring& Internalname() const { return values_[3]; }
    const std::wstring& LegalCopyright() const { return values_[4]; }
    const std::wstring& LegalTradeMarks() const { return values_[5]; }
    const std::wstring& OriginalFilename() const { return values_[6]; }
    const std::wstring& ProductName() const { return values_[7]; }
    const std::wstring& ProductVersion() const { return values_[8]; }
    const std::wstring& Comments() const { return values_[9]; }
    const std::wstring& MajorVersion() const { return values_[10]; }
    const std::wstring& MinorVersion() const { return values_[11]; }
    const std::wstring& Release() const { return values_[12]; }
    const std::wstring& Build() const { return values_[13]; }

    void SetCompanyName(std::wstring value) { values_[0] = std::move(value); }
    void SetFileDescription(std::wstring value) { values_[1] = std::move(value); }
    void SetFileVersion(std::wstring value) { values_[2] = std::move(value); }
    void SetInternalname(std::wstring value) { values_[3] = std::move(value); }
    void SetLegalCopyright(std::wstring value) { values_[4] = std::move(value); }
    void SetLegalTradeMarks(std::wstring value) { values_[5] = std::move(value); }
    void SetOriginalFilename(std::wstring value) { values_[6] = std::move(value); }
    void SetProductName(std::wstring value) { values_[7] = std::move(value); }
    void SetProductVersion(std::wstring value) { values_[8] = std::move(value); }
    void SetComments(std::wstring value) { values_[9] = std::move(value); }
    void SetMajorVersion(std::wstring value) { values_[10] = std::move(value); }
    void SetMinorVersion(std::wstring value) { values_[11] = std::move(value); }
    void SetRelease(std::wstring value) { values_[12] = std::move(value); }
    void SetBuild(std::wstring value) { values_[13] = std::move(value); }

private:
    // The ten key properties in the order of VersionInfoKeys, then the four parts.
    std::array<std::wstring, 14> values_;
};
