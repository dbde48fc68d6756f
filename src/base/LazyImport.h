// System DLLs that only a dialog, an alert or a date conversion needs, loaded when
// that first happens. MinGW's linker has no delay-load, and every DLL in the
// import table is mapped at start even if never called, so an idle program
// would carry them all day.
//
// They are also the only way a DLL outside the Known DLLs reaches our programs:
// an import is found through the default search, which starts with the
// program's own folder, and a folder others may write would hand them the
// program. So every such DLL is loaded here, from the system folder alone.
#pragma once

#include <windows.h>

#include <string>

#include "base/Handles.h"

namespace dll_detail {
// The module of the named DLL taken from the system folder or, when the manifest
// redirects the name, from its side-by-side assembly; never from any folder
// the default search would try. Null with the last error set when it fails.
HMODULE LoadSystemDll(const wchar_t* name);
// The same for systems whose loader refuses LOAD_LIBRARY_SEARCH_SYSTEM32
// (Windows 7 without KB2533623): the DLL by its full path in the system folder.
HMODULE LoadSystemDllByPath(const wchar_t* name);
// <system folder>\name, empty when the system folder cannot be read.
std::wstring SystemDllPath(const wchar_t* name);
}  // namespace dll_detail

// Makes the system folder the only place that later loads by bare name (our own
// and those the system makes for us, as a shell dialog's) search. Each program
// calls it first thing. False where the system lacks the call (as above).
bool KeepDllSearchInSystemFolder();

// A system DLL loaded from the system folder (side-by-side redirection by the
// manifest included, so comctl32 is still version 6) and released with its owner.
class DllModule {
public:
    DllModule() = default;
    explicit DllModule(const wchar_t* name) : module_(dll_detail::LoadSystemDll(name)) {}

    explicit operator bool() const { return static_cast<bool>(module_); }
    HMODULE get() const { return module_.get(); }
    // The named function with its declared type, or nullptr.
    template <typename Fn>
    Fn* Proc(const char* name) const {
        if (!module_) return nullptr;
        return reinterpret_cast<Fn*>(reinterpret_cast<void*>(GetProcAddress(module_.get(), name)));
    }
    // Keeps the DLL mapped until the process ends, whoever releases it.
    bool Pin() const {
        HMODULE pinned = nullptr;
        return module_ && GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN |
                                                 GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                             reinterpret_cast<LPCWSTR>(module_.get()), &pinned);
    }

private:
    UniqueHModule module_;
};

// One function of a DLL, looked up when the object is made and then kept, with
// its DLL, for the rest of the process, as an import would be: windows of the
// DLL's classes may outlive any owner we could give it. Meant as a function-local
// static, so the lookup happens on first use and once, whatever the thread:
//   static LazyImport<decltype(::mciSendCommandW)> send{L"winmm.dll", "mciSendCommandW"};
//   if (!send) ...; send.get()(...);
template <typename Fn>
class LazyImport {
public:
    LazyImport(const wchar_t* dll, const char* name) {
        DllModule module(dll);
        if (module.Pin()) fn_ = module.Proc<Fn>(name);
    }
    LazyImport(const LazyImport&) = delete;
    LazyImport& operator=(const LazyImport&) = delete;

    explicit operator bool() const { return fn_ != nullptr; }
    // nullptr when the DLL or the function is missing.
    Fn* get() const { return fn_; }

private:
    Fn* fn_ = nullptr;
};
