// Waiting, message pumping, processes and the windows of other programs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Handles.h"

namespace test {

// Pumps this thread's messages until the predicate holds or the time is up.
bool PumpUntil(const std::function<bool()>& predicate, int timeoutMs);
void PumpFor(int ms);
// Waits (without pumping) until the predicate holds or the time is up.
bool WaitUntil(const std::function<bool()>& predicate, int timeoutMs);

struct Process {
    UniqueHandle handle;
    DWORD id = 0;
    bool Running() const;
    DWORD ExitCode() const;
    bool WaitForExit(int timeoutMs) const;
    void Kill() const;
};
// With a job, the program runs in it from its first instruction on (started
// suspended, assigned, resumed), so that the job counts all it starts.
Process StartProcess(const std::wstring& exe, const std::wstring& arguments = L"",
                     HANDLE job = nullptr);
// Processes whose program file has the given name, by id (a failed process
// snapshot fails the test).
std::vector<DWORD> ProcessesNamed(const wchar_t* fileName);
void KillProcess(DWORD pid);

// Windows of another process, by class and title.
std::vector<HWND> FindTopWindows(const std::wstring& className, const std::wstring& title,
                                 DWORD processId = 0);
DWORD ProcessOf(HWND window);
// What another process's window shows: its text (a bounded wait, so a hung
// window cannot stall the test) and its place on the screen.
std::wstring WindowTextOf(HWND window);
RECT WindowRectOf(HWND window);

// Another program holding a hot key (for this test, a hidden window of its own)
// until released or destroyed.
class HeldHotKey {
public:
    explicit HeldHotKey(UINT virtualKey);
    ~HeldHotKey() { Release(); }
    HeldHotKey(const HeldHotKey&) = delete;
    HeldHotKey& operator=(const HeldHotKey&) = delete;
    bool Held() const { return held_; }
    void Release();

private:
    HWND window_ = nullptr;
    bool held_ = false;
};

}  // namespace test
