#include "foundation/FileSystem.h"

#include <windows.h>

#include "base/Handles.h"

bool FileExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectories(const std::wstring& folder) {
    std::wstring path = folder;
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    if (path.empty() || DirectoryExists(path)) return !path.empty();
    const std::wstring parent = ExtractFilePath(path);
    // A drive ("C:") or a share's root has no parent to make.
    if (!parent.empty() && parent.size() < path.size() && parent.back() != L':')
        ForceDirectories(parent);
    return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

std::wstring ExtractFileName(const std::wstring& path) {
    size_t p = path.find_last_of(L"\\/:");
    return p == std::wstring::npos ? path : path.substr(p + 1);
}

std::wstring ExtractFilePath(const std::wstring& path) {
    size_t p = path.find_last_of(L"\\/:");
    return p == std::wstring::npos ? L"" : path.substr(0, p + 1);
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool HoldsName(const StringList& names, const std::wstring& name) {
    for (const std::wstring& each : names)
        if (SameText(each, name)) return true;
    return false;
}

void ListFiles(const std::wstring& folder, StringList& list, const std::wstring& mask) {
    WIN32_FIND_DATAW data;
    UniqueFind find(FindFirstFileW((folder + mask).c_str(), &data));
    if (!find) return;
    do {
        // Folders carry other bits too (read-only, not indexed): any directory is skipped.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        list.emplace_back(data.cFileName);
    } while (FindNextFileW(find.get(), &data));
}
