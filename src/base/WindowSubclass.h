// Subclassing a window of a system class (comctl32's SetWindowSubclass family),
// loaded on the first subclassed window: a program without one maps no comctl32.
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace WindowSubclass {
BOOL Set(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data);
BOOL Remove(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id);
LRESULT DefProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
}  // namespace WindowSubclass
