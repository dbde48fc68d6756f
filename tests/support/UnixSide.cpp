#include "tests/support/UnixSide.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "tests/support/Files.h"
#include "tests/support/Processes.h"

namespace test {

std::string ArtifactsDir() {
    std::string dir = Narrow(EnvVar(L"TARVEL_RUNTIME")) + "/artifacts";
    CreateFolders(UnixToWindowsPath(Widen(dir)) + L"\\");
    return dir;
}

UnixResult RunUnix(const std::string& command, int timeoutMs) {
    // Wine starts Unix programs but cannot wait for them: the script leaves a
    // marker with its exit code when it is done.
    static std::atomic<int> counter{0};
    const std::string runtime = Narrow(EnvVar(L"TARVEL_RUNTIME"));
    const std::string base = runtime + "/unix-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(counter++);
    const std::wstring winBase = UnixToWindowsPath(Widen(base));
    WriteFileBytes(winBase + L".sh", "(" + command + ") >'" + base + ".out' 2>&1\necho $? >'" +
                                         base + ".tmp'\nmv '" + base + ".tmp' '" + base +
                                         ".done'\n");
    UnixResult result;
    std::wstring cmd = L"/bin/sh " + Widen(base) + L".sh";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info))
        return result;
    if (info.hThread) CloseHandle(info.hThread);
    if (info.hProcess) CloseHandle(info.hProcess);
    result.finished = WaitUntil([&] { return PathExists(winBase + L".done"); }, timeoutMs);
    if (result.finished) {
        result.exitCode = atoi(ReadFileBytes(winBase + L".done").c_str());
        result.output = ReadFileBytes(winBase + L".out");
    }
    DeleteFileW((winBase + L".sh").c_str());
    DeleteFileW((winBase + L".out").c_str());
    DeleteFileW((winBase + L".done").c_str());
    return result;
}

namespace {
std::string CropOption(const RECT& area) {
    return " -crop " + std::to_string(area.right - area.left) + "x" +
           std::to_string(area.bottom - area.top) + "+" + std::to_string(area.left) + "+" +
           std::to_string(area.top) + " +repage";
}
}  // namespace

UnixResult RunUnixChecked(const std::string& command, bool mustPrint, int timeoutMs) {
    UnixResult r = RunUnix(command, timeoutMs);
    std::string fault;
    if (!r.finished)
        fault = "did not finish in " + std::to_string(timeoutMs) + " ms";
    else if (r.exitCode != 0)
        fault = "exited " + std::to_string(r.exitCode) + ": " + r.output;
    else if (mustPrint && r.output.find_first_not_of(" \t\r\n") == std::string::npos)
        fault = "printed nothing";
    if (fault.empty()) return r;
    ADD_FAILURE() << "could not observe: `" << command << "` " << fault;
    r.finished = false;  // not an observation: Ok() is false
    return r;
}

std::string Screenshot(const std::string& name, const RECT* area) {
    const std::string path = ArtifactsDir() + "/" + name + ".png";
    RunUnixChecked("import -window root" + (area ? CropOption(*area) : std::string()) + " '" +
                   path + "'");
    return path;
}

std::string ScreenPicture(const RECT& area) {
    // A capture that fails hands convert no picture, and convert fails in turn.
    const UnixResult r = RunUnixChecked(
        "import -window root" + CropOption(area) + " png:- | convert png:- -format '%#' info:",
        true);
    if (r.Ok()) return r.output;
    static std::atomic<int> failures{0};
    return "(no picture " + std::to_string(++failures) + ")";
}

bool Xdo(const std::string& args) { return RunUnixChecked("xdotool " + args).Ok(); }

bool HasKeyboard(HWND window) {
    wchar_t title[256] = L"";
    InternalGetWindowText(window, title, 256);
    return GetForegroundWindow() == window &&
           RunUnix("xdotool getwindowfocus getwindowname").output == Narrow(title) + "\n";
}

}  // namespace test
