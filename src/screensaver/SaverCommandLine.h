// What Windows asks of a screen saver, read from the command line it passes.
#pragma once

#include <windows.h>

#include <string>

enum class SaverMode {
    Configure,   // "/C", "/C:<hwnd>", "/C <hwnd>" or no argument at all
    Preview,     // "/P <hwnd>" or "/P:<hwnd>": draw inside that window
    FullScreen,  // "/S"
    Nothing,     // nothing to do: "/A" (password change) or a preview without a window
};

struct SaverCommand {
    SaverMode mode = SaverMode::Configure;
    HWND window = nullptr;  // parent of the preview or owner of the settings box
};

// arguments: the command line after the program's own name.
SaverCommand ParseSaverCommandLine(const std::wstring& arguments);

// A window handle written in decimal, as a 32-bit or a 64-bit program prints it.
HWND WindowFromDecimal(const std::wstring& text);
