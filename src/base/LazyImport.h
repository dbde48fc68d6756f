// System DLLs that only a dialog, an alert or a date conversion needs, loaded when
// that first happens. MinGW's linker has no delay-load, and every DLL in the
// import table is mapped at start even if never called, so an idle program
// would carry them all day.
#pragma once

#include <windows.h>

#include "base/Handles.h"

// A DLL loaded by name (the same search, side-by-side redirection included, as
// the import table gets) and released with its owner.
class DllModule {
public:
    DllModule() = default;
    explicit DllModule(const wchar_t* name) : module_(LoadLibraryW(name)) {}

    explicit operator bool() const { return static_cast<bool>(module_); }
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
