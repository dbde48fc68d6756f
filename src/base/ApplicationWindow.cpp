#include "base/ApplicationWindow.h"

namespace {
HWND applicationWindow = nullptr;
}  // namespace

void SetApplicationWindow(HWND window) { applicationWindow = window; }
HWND GetApplicationWindow() { return applicationWindow; }
