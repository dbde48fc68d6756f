// Starts a screen saver's preview inside a window on a thread of its own: the
// start waits until the new process is ready for input, which may take a while,
// and the dialog must not wait with it.
#pragma once

#include <windows.h>

#include <string>

#include "base/Handles.h"

class TSSThread {
public:
    // The thread is made suspended, given its path and window, then resumed: it
    // runs as soon as construction ends. The dialog always passes true.
    TSSThread(bool createSuspended, std::wstring fileName, HWND parentWnd);
    // Closes the thread's handle without waiting: a thread still starting its
    // program finishes on its own and frees what it used.
    ~TSSThread();
    TSSThread(const TSSThread&) = delete;
    TSSThread& operator=(const TSSThread&) = delete;

    bool Finished() const;
    // true when the thread ended within the time.
    bool WaitFor(DWORD milliseconds) const;

    // "<quoted path> /P <window in decimal>".
    static std::wstring PreviewCommandLine(const std::wstring& fileName, HWND parentWnd);
    // Threads started and not yet ended, in the whole process.
    static long Running();

private:
    struct Fields {
        std::wstring FFileName;
        HWND FParentWnd;
    };
    static DWORD WINAPI ThreadMain(void* fields);
    static void Execute(const Fields& fields);

    UniqueHandle thread_;
};
