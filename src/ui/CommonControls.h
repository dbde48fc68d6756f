// comctl32, loaded when a form first makes controls or a hint window: the hidden
// main form needs none of it, and a DLL in the import table would be mapped (and
// its classes registered) all day. Subclassing lives with the window base
// (WindowSubclass.h).
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace CommonControls {
// Loads comctl32 and registers the classes the controls use; once per process.
void Initialize();
}  // namespace CommonControls
