#include "foundation/FileSystem.h"
#include "foundation/VersionResource.h"

#include <windows.h>
#include <winver.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <optional>
#include <vector>

#include "base/LazyImport.h"

namespace {

// ---- version.dll, loaded from the system folder on first use ------------------------
// It is no Known DLL: imported, it would be looked for in the program's folder first.

constexpr wchar_t kVersionDll[] = L"version.dll";

DWORD VersionInfoSize(const wchar_t* path) {
    static const LazyImport<decltype(::GetFileVersionInfoSizeW)> fn{kVersionDll,
                                                                    "GetFileVersionInfoSizeW"};
    DWORD ignored = 0;
    return fn ? fn.get()(path, &ignored) : 0;
}

bool VersionInfo(const wchar_t* path, std::vector<BYTE>& data) {
    static const LazyImport<decltype(::GetFileVersionInfoW)> fn{kVersionDll, "GetFileVersionInfoW"};
    return fn && fn.get()(path, 0, static_cast<DWORD>(data.size()), data.data());
}

bool QueryValue(const std::vector<BYTE>& data, const wchar_t* key, void** value, UINT* length) {
    static const LazyImport<decltype(::VerQueryValueW)> fn{kVersionDll, "VerQueryValueW"};
    return fn && fn.get()(data.data(), key, value, length);
}

// ---- the resource tree ----------------------------------------------------------------
// Walked to learn which string tables the resource holds, so that the choice
// below does not depend on how VerQueryValue answers for a block. Every node is
// WORD length, WORD value length, WORD type, a zero-terminated UTF-16 key, padding
// to 32 bits, the value, padding, then the child nodes up to length.

WORD ReadWord(const BYTE* p) {
    WORD w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

struct Node {
    std::wstring key;
    size_t children = 0;  // offsets from the start of the resource
    size_t end = 0;
};

size_t Align4(size_t offset) { return (offset + 3) & ~size_t{3}; }

bool ReadNode(const std::vector<BYTE>& data, size_t at, size_t limit, Node& node) {
    if (at + 6 > limit) return false;
    const size_t length = ReadWord(&data[at]);
    const size_t valueLength = ReadWord(&data[at + 2]);
    const WORD type = ReadWord(&data[at + 4]);
    if (length < 6 || at + length > limit) return false;
    node.end = at + length;
    node.key.clear();
    size_t p = at + 6;
    for (;; p += 2) {
        if (p + 2 > node.end) return false;
        const wchar_t c = static_cast<wchar_t>(ReadWord(&data[p]));
        if (c == 0) break;
        node.key += c;
    }
    p = Align4(p + 2);
    p += type == 1 ? valueLength * 2 : valueLength;  // text values count in characters
    node.children = std::min(Align4(p), node.end);
    return true;
}

// A string table's name: language and code page as eight hexadecimal digits.
struct Translation {
    unsigned language = 0, codePage = 0;
    bool operator==(const Translation&) const = default;
};

// The string tables in the order the resource holds them.
std::vector<Translation> StringTables(const std::vector<BYTE>& data) {
    std::vector<Translation> tables;
    Node root;
    if (!ReadNode(data, 0, data.size(), root) || root.key != L"VS_VERSION_INFO") return tables;
    Node child;
    for (size_t at = root.children; ReadNode(data, at, root.end, child); at = Align4(child.end)) {
        if (!SameText(child.key, L"StringFileInfo")) continue;
        Node table;
        for (size_t t = child.children; ReadNode(data, t, child.end, table);
             t = Align4(table.end)) {
            if (table.key.size() != 8 ||
                table.key.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring::npos)
                continue;
            const unsigned long name = std::wcstoul(table.key.c_str(), nullptr, 16);
            tables.push_back({unsigned(name >> 16), unsigned(name & 0xFFFF)});
        }
    }
    return tables;
}

// ---- queries ------------------------------------------------------------------------------

// The string table to read: the one the translation table names, else one of the
// usual US English tables, else whichever the resource holds first.
std::optional<Translation> ChooseStringTable(const std::vector<BYTE>& data) {
    std::vector<Translation> candidates;
    void* value = nullptr;
    UINT length = 0;
    if (QueryValue(data, L"\\VarFileInfo\\Translation", &value, &length) && value &&
        length >= 2 * sizeof(WORD)) {
        const BYTE* entry = static_cast<const BYTE*>(value);
        candidates.push_back({ReadWord(entry), ReadWord(entry + 2)});
    }
    candidates.push_back({0x0409, 0x04E4});  // US English, Windows-1252
    candidates.push_back({0x0409, 0x04B0});  // US English, Unicode

    const auto tables = StringTables(data);
    for (const auto& candidate : candidates)
        if (std::find(tables.begin(), tables.end(), candidate) != tables.end()) return candidate;
    if (tables.empty()) return std::nullopt;
    return tables.front();
}

// The key's text, or the placeholder when the table does not hold the key.
std::wstring QueryString(const std::vector<BYTE>& data, Translation table, const wchar_t* key) {
    wchar_t query[128];
    swprintf(query, 128, L"\\StringFileInfo\\%04X%04X\\%ls", table.language, table.codePage, key);
    void* value = nullptr;
    UINT length = 0;
    if (!QueryValue(data, query, &value, &length) || !value) return VersionInfoNotAvailable;
    // Empty values come back with no length; the count may include the terminator.
    const wchar_t* text = static_cast<const wchar_t*>(value);
    return std::wstring(text, wcsnlen(text, length));
}

}  // namespace

std::array<std::wstring, 10> ReadVersionStrings(const std::wstring& path) {
    std::array<std::wstring, 10> values;
    values.fill(VersionInfoNotAvailable);
    const DWORD size = VersionInfoSize(path.c_str());
    if (size == 0) return values;
    std::vector<BYTE> data(size, 0);
    if (!VersionInfo(path.c_str(), data)) return values;
    if (const auto table = ChooseStringTable(data))
        for (size_t i = 0; i < std::size(VersionInfoKeys); ++i)
            values[i] = QueryString(data, *table, VersionInfoKeys[i]);
    return values;
}

std::wstring ReadFileVersion(const std::wstring& path) { return ReadVersionStrings(path)[2]; }
