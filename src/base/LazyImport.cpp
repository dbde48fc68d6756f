#include "base/LazyImport.h"

namespace dll_detail {

std::wstring SystemDllPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::wstring path(folder, length);
    if (path.back() != L'\\') path += L'\\';
    return path + name;
}

HMODULE LoadSystemDllByPath(const wchar_t* name) {
    // A name the manifest redirects (comctl32 to version 6) is resolved in the
    // activation context before any folder is searched, so the bare name keeps
    // the side-by-side assembly; a full path would bypass it.
    ACTCTX_SECTION_KEYED_DATA redirect{};
    redirect.cbSize = sizeof redirect;
    if (FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, name,
                                 &redirect))
        return LoadLibraryW(name);
    const std::wstring path = SystemDllPath(name);
    if (path.empty()) return nullptr;
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE LoadSystemDll(const wchar_t* name) {
    HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER) module = LoadSystemDllByPath(name);
    return module;
}

}  // namespace dll_detail

bool KeepDllSearchInSystemFolder() {
    // kernel32 is in every process; the call itself is missing where the loader
    // refuses LOAD_LIBRARY_SEARCH_SYSTEM32 (Windows 7 without KB2533623).
    using SetDirectories = BOOL WINAPI(DWORD);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel) return false;
    const auto set = reinterpret_cast<SetDirectories*>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    return set && set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}
