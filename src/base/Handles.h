// Move-only owners for Win32 handles: one template, one alias per handle type,
// each knowing its empty value and how it is released.
#pragma once

#include <windows.h>
#include <cstdint>
#include <type_traits>
#include <utility>

template <typename T, auto Close, intptr_t EmptyValue = 0>
class UniqueResource {
    static T EmptyHandle() {
        if constexpr (std::is_pointer_v<T>)
            return reinterpret_cast<T>(EmptyValue);
        else
            return static_cast<T>(EmptyValue);
    }

public:
    UniqueResource() = default;
    explicit UniqueResource(T value) : value_(value) {}
    ~UniqueResource() { reset(); }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    T get() const { return value_; }
    explicit operator bool() const { return value_ != EmptyHandle(); }
    T release() { return std::exchange(value_, EmptyHandle()); }
    void reset(T value = EmptyHandle()) {
        T old = std::exchange(value_, value);
        if (old != EmptyHandle()) Close(old);
    }
    // For out-parameters: releases what is held and hands out the slot.
    T* put() {
        reset();
        return &value_;
    }

private:
    T value_ = EmptyHandle();
};

namespace handle_detail {
inline void CloseHandleFn(HANDLE h) { ::CloseHandle(h); }
inline void FindCloseFn(HANDLE h) { ::FindClose(h); }
inline void RegCloseKeyFn(HKEY h) { ::RegCloseKey(h); }
inline void UnhookFn(HHOOK h) { ::UnhookWindowsHookEx(h); }
inline void DestroyMenuFn(HMENU h) { ::DestroyMenu(h); }
inline void DestroyIconFn(HICON h) { ::DestroyIcon(h); }
inline void DeleteObjectFn(HGDIOBJ h) { ::DeleteObject(h); }
inline void DestroyWindowFn(HWND h) { ::DestroyWindow(h); }
inline void FreeLibraryFn(HMODULE h) { ::FreeLibrary(h); }
inline void DeleteDCFn(HDC h) { ::DeleteDC(h); }
inline void ReleaseScreenDCFn(HDC h) { ::ReleaseDC(nullptr, h); }
inline void LocalFreeFn(HLOCAL h) { ::LocalFree(h); }
}  // namespace handle_detail

using UniqueHandle = UniqueResource<HANDLE, handle_detail::CloseHandleFn>;
using UniqueFile = UniqueResource<HANDLE, handle_detail::CloseHandleFn, -1>;
using UniqueFind = UniqueResource<HANDLE, handle_detail::FindCloseFn, -1>;
using UniqueHKey = UniqueResource<HKEY, handle_detail::RegCloseKeyFn>;
using UniqueHHook = UniqueResource<HHOOK, handle_detail::UnhookFn>;
using UniqueHMenu = UniqueResource<HMENU, handle_detail::DestroyMenuFn>;
using UniqueHIcon = UniqueResource<HICON, handle_detail::DestroyIconFn>;
using UniqueHFont = UniqueResource<HFONT, handle_detail::DeleteObjectFn>;
using UniqueHBitmap = UniqueResource<HBITMAP, handle_detail::DeleteObjectFn>;
using UniqueHBrush = UniqueResource<HBRUSH, handle_detail::DeleteObjectFn>;
using UniqueHWnd = UniqueResource<HWND, handle_detail::DestroyWindowFn>;
using UniqueHModule = UniqueResource<HMODULE, handle_detail::FreeLibraryFn>;
// A memory device context from CreateCompatibleDC.
using UniqueHDC = UniqueResource<HDC, handle_detail::DeleteDCFn>;
// The whole screen's device context from GetDC(nullptr).
using UniqueScreenDC = UniqueResource<HDC, handle_detail::ReleaseScreenDCFn>;
// What the system hands out in LocalAlloc memory (security descriptors, SIDs).
using UniqueLocal = UniqueResource<HLOCAL, handle_detail::LocalFreeFn>;

// A started process: both handles CreateProcess gives, owned, and its id.
struct UniqueProcess {
    UniqueHandle process;
    UniqueHandle thread;
    DWORD id = 0;
    explicit operator bool() const { return static_cast<bool>(process); }
};
