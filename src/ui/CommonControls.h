// comctl32, loaded when a form first makes controls or a hint window, or a window
// is first subclassed: the hidden main form needs none of it, and a DLL in the
// import table would be mapped (and its classes registered) all day.
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace CommonControls {
// Loads comctl32 and registers the classes the controls use; once per process.
void Initialize();
BOOL SetSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data);
BOOL RemoveSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id);
LRESULT DefSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
}  // namespace CommonControls
