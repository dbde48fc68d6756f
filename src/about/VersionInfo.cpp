#include "about/VersionInfo.h"
#include "foundation/Paths.h"

#include <algorithm>

namespace {

std::array<std::wstring, 4> NotAvailableParts() {
    return {VersionInfoNotAvailable, VersionInfoNotAvailable, VersionInfoNotAvailable,
            VersionInfoNotAvailable};
}

}  // namespace

std::array<std::wstring, 4> SplitFileVersion(const std::wstring& text) {
    wchar_t separator;
    if (text.find(L'.') != std::wstring::npos)
        separator = L'.';
    else if (text.find(L',') != std::wstring::npos)
        separator = L',';
    else
        return NotAvailableParts();  // empty text included
    std::array<std::wstring, 4> parts;
    std::wstring rest = text;
    for (int i = 0; i < 3; ++i) {
        const size_t p = rest.find(separator);
        if (p == std::wstring::npos) continue;  // this part stays empty, rest goes on
        parts[i] = rest.substr(0, p);
        rest.erase(0, p + 1);
    }
    parts[3] = rest;
    return parts;
}

TVersionInfo::TVersionInfo(Component* owner, std::wstring name)
    : Component(owner, std::move(name), ComponentKind::Custom) {
    GetInfo(GetExeFileName());
}

void TVersionInfo::GetInfo(const std::wstring& path) {
    const auto strings = ReadVersionStrings(path);
    std::copy(strings.begin(), strings.end(), values_.begin());
    const auto parts = SplitFileVersion(FileVersion());
    std::copy(parts.begin(), parts.end(), values_.begin() + 10);
}
