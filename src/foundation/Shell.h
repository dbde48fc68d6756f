// Screen savers, the monitor, shell waits and starting programs.
#pragma once

#include <windows.h>

#include <string>

#include "base/Handles.h"
#include "foundation/FileSystem.h"

// Both send to the application window (ApplicationWindow.h).
void TurnMonitorOff();
void TurnMonitorOn();
// Hook for tests: called after every wait slice that timed out.
using WaitSliceObserver = void (*)();
void SetWaitSliceObserver(WaitSliceObserver observer);
bool ShellExecuteAndWait(const std::wstring& file, const std::wstring& parameters);
void RunScreenSaver(const std::wstring& file, bool& ended);
std::wstring ConfigureScreenSaverCommand(const std::wstring& file, HWND parent);
void ConfigureScreenSaver(const std::wstring& file, HWND parent);
std::wstring GetFileDisplayName(const std::wstring& path);
std::wstring GetCurrentScreenSaver();
// The screen savers Tarvel offers, as full paths: those of the installation folder
// (Tarvel's own) and those of the system's screen-saver folder, one for each name
// (the installation's copy where both folders hold it), in no set order.
StringList ListScreenSavers();

// How StartProgram starts a program; every field may stay empty.
struct StartOptions {
    // The program file named on its own too, so that nothing in the command line
    // can make it start another one.
    std::wstring program{};
    std::wstring folder{};  // the working folder; empty keeps ours
    WORD show = SW_SHOWNORMAL;
    DWORD flags = 0;  // CreateProcess's creation flags
};
// Starts a command line without waiting for it; an empty result when it could not
// be started.
UniqueProcess StartProgram(std::wstring commandLine, const StartOptions& options = {});
