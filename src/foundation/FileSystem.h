// Files and folders by name: whether one exists, the parts of a path, the files
// of a folder, and names compared the way the file system compares them.
#pragma once

#include <string>
#include <vector>

using StringList = std::vector<std::wstring>;

bool FileExists(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);
// Makes the folder and those above it that are missing; true when it is there after.
bool ForceDirectories(const std::wstring& folder);
std::wstring ExtractFileName(const std::wstring& path);
std::wstring ExtractFilePath(const std::wstring& path);  // folder part with its backslash
// Ordinal and without regard to letter case, as file names match.
bool SameText(const std::wstring& a, const std::wstring& b);
// One of names is name, as SameText compares.
bool HoldsName(const StringList& names, const std::wstring& name);
// Appends the names (not paths) of the files in folder that match mask; folders
// are left out.
void ListFiles(const std::wstring& folder, StringList& list, const std::wstring& mask);
