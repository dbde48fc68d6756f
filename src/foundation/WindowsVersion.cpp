#include "foundation/WindowsVersion.h"

int ClassifyWindowsVersion(DWORD platformId, DWORD major, DWORD minor, const std::wstring& csd) {
    if (platformId == VER_PLATFORM_WIN32_WINDOWS) {
        if (major != 4) return -1;
        switch (minor) {
            case 0: return 0;
            case 10: return (csd.size() > 1 && csd[1] == L'A') ? 2 : 1;
            case 90: return 3;
            default: return -1;
        }
    }
    if (platformId == VER_PLATFORM_WIN32_NT) {
        if (major <= 4) return 4;
        if (major == 5 && minor == 0) return 5;
        if (major == 5 && minor == 1) return 6;
        return 7;
    }
    return -1;
}

int GetWindowsVersion() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // Unknown (-1) is an answer: the screen-saver folder is then the Windows folder.
    if (!GetVersionExW(&info)) return -1;
#pragma GCC diagnostic pop
    return ClassifyWindowsVersion(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion,
                                  info.szCSDVersion);
}
