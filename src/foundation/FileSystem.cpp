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
