#include "tests/support/Processes.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>

namespace test {

bool PumpUntil(const std::function<bool()>& predicate, int timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (predicate()) return true;
        if (GetTickCount64() >= end) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

bool WaitUntil(const std::function<bool()>& predicate, int timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (predicate()) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(20);
    }
}

bool Process::Running() const {
    return handle && WaitForSingleObject(handle.get(), 0) == WAIT_TIMEOUT;
}

DWORD Process::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    if (handle) GetExitCodeProcess(handle.get(), &code);
    return code;
}

bool Process::WaitForExit(int timeoutMs) const {
    return handle && WaitForSingleObject(handle.get(), timeoutMs) == WAIT_OBJECT_0;
}

void Process::Kill() const {
    if (Running()) {
        TerminateProcess(handle.get(), 1);
        WaitForExit(5000);
    }
}

Process StartProcess(const std::wstring& exe, const std::wstring& arguments, HANDLE job) {
    std::wstring command = L"\"" + exe + L"\"";
    if (!arguments.empty()) command += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    Process p;
    std::wstring folder = exe.substr(0, exe.find_last_of(L'\\') + 1);
    // Into the job before its first instruction: nothing it starts can escape the job.
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE,
                        job ? CREATE_SUSPENDED : 0, nullptr, folder.c_str(), &startup, &info))
        return p;
    UniqueHandle thread(info.hThread);
    p.handle.reset(info.hProcess);
    p.id = info.dwProcessId;
    if (job && (!AssignProcessToJobObject(job, info.hProcess) ||
                ResumeThread(thread.get()) == DWORD(-1))) {
        ADD_FAILURE() << "could not start the program in the job (" << GetLastError() << ")";
        TerminateProcess(info.hProcess, 1);
        return Process{};
    }
    return p;
}

namespace {
struct WindowQuery {
    const std::wstring* cls;
    const std::wstring* title;
    DWORD pid;
    std::vector<HWND> found;
};

// Reads window texts without sending messages: a window of a blocked thread of
// this process must not stall the search.
BOOL CALLBACK CollectMatchingWindow(HWND hwnd, LPARAM lp) {
    auto* q = reinterpret_cast<WindowQuery*>(lp);
    wchar_t cls[256] = L"", text[512] = L"";
    GetClassNameW(hwnd, cls, 256);
    if (!q->cls->empty() && _wcsicmp(cls, q->cls->c_str()) != 0) return TRUE;
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (q->pid != 0 && q->pid != pid) return TRUE;
    InternalGetWindowText(hwnd, text, 512);
    if (!q->title->empty() && _wcsicmp(text, q->title->c_str()) != 0) return TRUE;
    q->found.push_back(hwnd);
    return TRUE;
}
}  // namespace

std::vector<HWND> FindTopWindows(const std::wstring& className, const std::wstring& title,
                                 DWORD processId) {
    WindowQuery q{&className, &title, processId, {}};
    EnumWindows(CollectMatchingWindow, reinterpret_cast<LPARAM>(&q));
    return q.found;
}

DWORD ProcessOf(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid;
}

std::wstring WindowTextOf(HWND window) {
    wchar_t text[512] = L"";
    DWORD_PTR n = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                        2000, &n);
    return text;
}

RECT WindowRectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

std::vector<DWORD> ProcessesNamed(const wchar_t* fileName) {
    std::vector<DWORD> ids;
    HANDLE raw = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (raw == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "could not observe: no process snapshot (" << GetLastError() << ")";
        return ids;
    }
    UniqueHandle snapshot(raw);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    // A snapshot holds this process at least: an empty one is a failure, not "none".
    if (!Process32FirstW(raw, &entry)) {
        ADD_FAILURE() << "could not observe: an empty process snapshot (" << GetLastError() << ")";
        return ids;
    }
    do {
        if (_wcsicmp(entry.szExeFile, fileName) == 0) ids.push_back(entry.th32ProcessID);
    } while (Process32NextW(raw, &entry));
    if (GetLastError() != ERROR_NO_MORE_FILES)
        ADD_FAILURE() << "could not observe: the process list broke off (" << GetLastError() << ")";
    return ids;
}

void KillProcess(DWORD pid) {
    UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
    if (!process) return;
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), 5000);
}

HeldHotKey::HeldHotKey(UINT virtualKey)
    : window_(
          CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr)),
      held_(window_ && RegisterHotKey(window_, 77, 0, virtualKey)) {}

void HeldHotKey::Release() {
    if (held_) UnregisterHotKey(window_, 77);
    held_ = false;
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
}

}  // namespace test
