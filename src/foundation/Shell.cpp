#include "foundation/Shell.h"

#include <shellapi.h>

#include <algorithm>

#include "base/ApplicationWindow.h"
#include "base/Errors.h"
#include "base/MessagePump.h"
#include "foundation/FileSystem.h"
#include "foundation/Paths.h"

namespace {
WaitSliceObserver waitSliceObserver = nullptr;
}  // namespace

void TurnMonitorOff() { SendMessageW(GetApplicationWindow(), WM_SYSCOMMAND, SC_MONITORPOWER, 2); }

void TurnMonitorOn() {
    SendMessageW(GetApplicationWindow(), WM_SYSCOMMAND, SC_MONITORPOWER, static_cast<LPARAM>(-1));
}

void SetWaitSliceObserver(WaitSliceObserver observer) { waitSliceObserver = observer; }

bool ShellExecuteAndWait(const std::wstring& file, const std::wstring& parameters) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_DDEWAIT;
    info.hwnd = GetActiveWindow();
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) {
        TraceLastError(L"program start");
        return false;
    }
    UniqueHandle process(info.hProcess);
    if (!process) return true;
    while (WaitForSingleObject(process.get(), 50) == WAIT_TIMEOUT) {
        if (waitSliceObserver) waitSliceObserver();
        // A program asked to quit stops waiting; the started program runs on.
        if (!ProcessMessages()) return false;
    }
    return true;
}

void RunScreenSaver(const std::wstring& file, bool& ended) {
    ended = ShellExecuteAndWait(file, L"/S");
}

std::wstring ConfigureScreenSaverCommand(const std::wstring& file, HWND parent) {
    return L"\"" + file + L"\" /C " +
           std::to_wstring(static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(parent)));
}

void ConfigureScreenSaver(const std::wstring& file, HWND parent) {
    TraceLastErrorIf(!StartProgram(ConfigureScreenSaverCommand(file, parent), {.show = SW_SHOW}),
                     L"screen saver settings");
}

std::wstring GetFileDisplayName(const std::wstring& path) {
    SHFILEINFOW info{};
    if (SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME))
        return info.szDisplayName;
    return path;
}

StringList ListScreenSavers() {
    StringList own, system, paths;
    ListFiles(GetAppDir(), own, L"*.scr");
    ListFiles(GetScreenSaverDir(), system, L"*.scr");
    for (const std::wstring& name : own) paths.push_back(GetAppDir() + name);
    for (const std::wstring& name : system)
        if (std::none_of(own.begin(), own.end(),
                         [&](const std::wstring& o) { return SameText(o, name); }))
            paths.push_back(GetScreenSaverDir() + name);
    return paths;
}

std::wstring GetCurrentScreenSaver() {
    wchar_t value[MAX_PATH] = L"";
    GetPrivateProfileStringW(L"boot", L"SCRNSAVE.EXE", L"", value, MAX_PATH, L"system.ini");
    const std::wstring configured = value;
    // Nothing configured names no file: the shell (and the OLE it loads) is not asked.
    if (configured.empty()) return L"";
    const std::wstring folder = GetScreenSaverDir();
    std::wstring name = GetFileDisplayName(configured);
    if (!name.empty() && FileExists(folder + name)) return name;
    // The shell hides known extensions ("Mystify" for Mystify.scr): use the file
    // name itself when the value names a file of the screen-saver folder.
    const std::wstring dir = ExtractFilePath(configured);
    name = ExtractFileName(configured);
    if (!name.empty() && (dir.empty() || SameText(dir, folder)) && FileExists(folder + name))
        return name;
    return L"";
}

UniqueProcess StartProgram(std::wstring commandLine, const StartOptions& options) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = options.show;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(options.program.empty() ? nullptr : options.program.c_str(),
                        commandLine.data(), nullptr, nullptr, FALSE, options.flags, nullptr,
                        options.folder.empty() ? nullptr : options.folder.c_str(), &startup, &info))
        return {};
    UniqueProcess started;
    started.process.reset(info.hProcess);
    started.thread.reset(info.hThread);
    started.id = info.dwProcessId;
    return started;
}
