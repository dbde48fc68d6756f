#include "foundation/Presence.h"

#include <shellapi.h>
#include <wtsapi32.h>

#include <string>

#include "base/Errors.h"
#include "base/Handles.h"
#include "base/LazyImport.h"

namespace {

ULONGLONG SleptSinceStart() {
    // The tick count goes on while the machine sleeps, the unbiased interrupt time
    // does not: their difference grows by the time asleep.
    ULONGLONG unbiased = 0;
    if (!QueryUnbiasedInterruptTime(&unbiased)) {
        OutputDebugStringW(L"Tarvel: no unbiased interrupt time; time asleep is not seen\n");
        return 0;
    }
    const ULONGLONG ticks = GetTickCount64();
    const ULONGLONG awake = unbiased / 10000;
    return ticks > awake ? ticks - awake : 0;
}

ULONGLONG IdleFor() {
    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    if (!GetLastInputInfo(&info)) return 0;
    // Both are 32-bit tick counts: the difference is right across their wrap.
    return static_cast<DWORD>(GetTickCount() - info.dwTime);
}

int ShellState() {
    // Vista and later; looked up rather than imported.
    static LazyImport<decltype(::SHQueryUserNotificationState)> query{
        L"shell32.dll", "SHQueryUserNotificationState"};
    // Said once: a shell that cannot be asked holds no rest, which is easy to miss.
    static const bool found = [] {
        if (query) return true;
        OutputDebugStringW(
            L"Tarvel: the shell's notification state cannot be asked; presentations do not "
            L"hold rests\n");
        return false;
    }();
    if (!found) return PresenceSource::NoShellState;
    QUERY_USER_NOTIFICATION_STATE state{};
    if (FAILED(query.get()(&state))) {
        OutputDebugStringW(L"Tarvel: the shell did not tell its notification state\n");
        return PresenceSource::NoShellState;
    }
    return static_cast<int>(state);
}

int StateFromFile(const std::wstring& path) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    char text[16] = "";
    DWORD read = 0;
    if (!file || !ReadFile(file.get(), text, sizeof text - 1, &read, nullptr)) return 0;
    text[read] = 0;
    return atoi(text);
}

std::wstring StandInFile() {
#ifdef TARVEL_TEST_SEAMS
    wchar_t path[MAX_PATH] = L"";
    const DWORD length = GetEnvironmentVariableW(L"TARVEL_NOTIFICATION_STATE_FILE", path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? path : L"";
#else
    // A release asks the shell alone: nothing in the environment can hold its rests.
    return L"";
#endif
}

}  // namespace

PresenceSource PresenceSource::System() {
    PresenceSource source;
    source.sleptMs = SleptSinceStart;
    source.idleMs = IdleFor;
    if (std::wstring file = StandInFile(); !file.empty())
        source.notificationState = [file] { return StateFromFile(file); };
    else
        source.notificationState = ShellState;
    return source;
}

bool ShellHoldsAlerts(int notificationState) {
    return notificationState == QUNS_BUSY || notificationState == QUNS_RUNNING_D3D_FULL_SCREEN ||
           notificationState == QUNS_PRESENTATION_MODE;
}

bool ShellHoldsVeil(int notificationState, bool veilShows) {
    if (veilShows && notificationState == QUNS_BUSY) return false;
    return ShellHoldsAlerts(notificationState);
}

bool SessionNotification::Register(HWND window) {
    Unregister();
    static LazyImport<decltype(::WTSRegisterSessionNotification)> registerFn{
        L"wtsapi32.dll", "WTSRegisterSessionNotification"};
    if (!registerFn || !registerFn.get()(window, NOTIFY_FOR_THIS_SESSION)) {
        TraceLastError(L"no session notifications; a locked session is not seen");
        return false;
    }
    window_ = window;
    return true;
}

void SessionNotification::Unregister() {
    if (!window_) return;
    static LazyImport<decltype(::WTSUnRegisterSessionNotification)> unregisterFn{
        L"wtsapi32.dll", "WTSUnRegisterSessionNotification"};
    if (unregisterFn) unregisterFn.get()(window_);
    window_ = nullptr;
}

SessionEvent ClassifySessionChange(WPARAM change) {
    switch (change) {
        case WTS_SESSION_LOCK:
        case WTS_CONSOLE_DISCONNECT:
        case WTS_REMOTE_DISCONNECT: return SessionEvent::Away;
        case WTS_SESSION_UNLOCK:
        case WTS_CONSOLE_CONNECT:
        case WTS_REMOTE_CONNECT: return SessionEvent::Back;
        default: return SessionEvent::Other;
    }
}
