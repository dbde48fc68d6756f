#include "updater/ProgramIdentity.h"

#include <windows.h>

#include <array>
#include <optional>

#include "base/Numbers.h"
#include "foundation/FileSystem.h"
#include "foundation/VersionResource.h"

namespace {
std::wstring Given(const std::wstring& value) {
    return value == VersionInfoNotAvailable ? std::wstring() : value;
}

// Four decimal fields, each within a WORD as a version resource holds them.
std::optional<std::array<int, 4>> VersionFields(const std::wstring& text) {
    std::array<int, 4> fields{};
    size_t start = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        const size_t dot = i + 1 < fields.size() ? text.find(L'.', start) : text.size();
        if (dot == std::wstring::npos || dot == start) return std::nullopt;
        const std::wstring field = text.substr(start, dot - start);
        if (field.find_first_not_of(L"0123456789") != std::wstring::npos ||
            !ParseInteger(field, fields[i]) || fields[i] > 0xFFFF)
            return std::nullopt;
        start = dot + 1;
    }
    return fields;
}

const wchar_t* VerdictText(IdentityVerdict verdict) {
    switch (verdict) {
        case IdentityVerdict::Accepted: return L"accepted";
        case IdentityVerdict::NoName: return L"names no file";
        case IdentityVerdict::OtherName: return L"names another file";
        case IdentityVerdict::NoVersion: return L"has no version to compare";
        case IdentityVerdict::OtherVersion: return L"is not the catalogue's version";
        case IdentityVerdict::Older: return L"is older than the installed file";
    }
    return L"";
}
}  // namespace

ProgramIdentity ReadProgramIdentity(const std::wstring& path) {
    const auto strings = ReadVersionStrings(path);
    auto value = [&](const wchar_t* key) {
        for (size_t i = 0; i < std::size(VersionInfoKeys); ++i)
            if (std::wstring(VersionInfoKeys[i]) == key) return Given(strings[i]);
        return std::wstring();
    };
    return {value(L"OriginalFilename"), value(L"InternalName"), value(L"FileVersion")};
}

bool IsFileVersionText(const std::wstring& text) { return VersionFields(text).has_value(); }

bool IsOlderFileVersion(const std::wstring& a, const std::wstring& b) {
    const auto x = VersionFields(a), y = VersionFields(b);
    return x && y && *x < *y;
}

IdentityVerdict JudgeProgramIdentity(const ProgramIdentity& file, const std::wstring& targetName,
                                     const std::wstring& catalogueVersion,
                                     const std::wstring& installedVersion) {
    // The original file name is what a program was built as; the internal name
    // speaks only for a file that gives no original one.
    const std::wstring& name =
        file.originalFilename.empty() ? file.internalName : file.originalFilename;
    if (name.empty()) return IdentityVerdict::NoName;
    if (!SameText(name, targetName)) return IdentityVerdict::OtherName;
    if (!IsFileVersionText(file.fileVersion) || catalogueVersion.empty())
        return IdentityVerdict::NoVersion;
    if (file.fileVersion != catalogueVersion) return IdentityVerdict::OtherVersion;
    if (IsOlderFileVersion(file.fileVersion, installedVersion)) return IdentityVerdict::Older;
    return IdentityVerdict::Accepted;
}

bool IsProgramFor(const std::wstring& file, const std::wstring& target,
                  const std::wstring& catalogueVersion) {
    const std::wstring installed =
        FileExists(target) ? ReadProgramIdentity(target).fileVersion : std::wstring();
    const IdentityVerdict verdict = JudgeProgramIdentity(
        ReadProgramIdentity(file), ExtractFileName(target), catalogueVersion, installed);
    if (verdict == IdentityVerdict::Accepted) return true;
    OutputDebugStringW(
        (L"Updater: the download for " + target + L" " + VerdictText(verdict) + L"\n").c_str());
    return false;
}
