// The window that stands for the whole program: the parent of its message boxes
// and the receiver of system commands sent on its behalf.
#pragma once

#include <windows.h>

void SetApplicationWindow(HWND window);
HWND GetApplicationWindow();
