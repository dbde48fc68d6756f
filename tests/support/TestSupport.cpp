#include "TestSupport.h"
#include "Identity.h"
#include "Paths.h"

#include <gtest/gtest.h>


#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

namespace test {

std::wstring Widen(const std::string& s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::string Utf16FileBytes(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

std::string Narrow(const std::wstring& w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string s(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                        nullptr);
    return s;
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path_ = std::wstring(temp) + L"tarvel-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(counter++) + L"\\";
    CreateFolders(path_);
}

TempDir::~TempDir() { RemoveTree(path_); }

void RemoveTree(const std::wstring& path) {
    std::wstring folder = path;
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    WIN32_FIND_DATAW data;
    UniqueFind find(FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (find) {
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring full = folder + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full);
            } else {
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(find.get(), &data));
    }
    RemoveDirectoryW(folder.c_str());
}

void CreateFolders(const std::wstring& path) {
    for (size_t i = 3; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    }
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (file) WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::string ReadFileBytes(const std::wstring& path) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    std::string bytes;
    if (!file) return bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got) bytes.append(chunk, got);
    return bytes;
}

bool PathExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void CopyTree(const std::wstring& from, const std::wstring& to) {
    CreateFolders(to);
    WIN32_FIND_DATAW data;
    UniqueFind find(FindFirstFileW((from + L"*").c_str(), &data));
    if (!find) return;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CopyTree(from + name + L"\\", to + name + L"\\");
        else
            CopyFileW((from + name).c_str(), (to + name).c_str(), FALSE);
    } while (FindNextFileW(find.get(), &data));
}

namespace {
void CollectFiles(const std::wstring& folder, const std::wstring& prefix,
                  std::map<std::wstring, std::string>& files) {
    WIN32_FIND_DATAW found;
    UniqueFind search(FindFirstFileW((folder + prefix + L"*").c_str(), &found));
    if (!search) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CollectFiles(folder, prefix + name + L"\\", files);
        else
            files[prefix + name] = ReadFileBytes(folder + prefix + name);
    } while (FindNextFileW(search.get(), &found));
}
}  // namespace

std::map<std::wstring, std::string> FilesBelow(const std::wstring& folder) {
    std::map<std::wstring, std::string> files;
    CollectFiles(folder, L"", files);
    return files;
}

std::wstring EnvVar(const wchar_t* name) {
    wchar_t buffer[32768];
    DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
    return (n && n < 32768) ? std::wstring(buffer, n) : L"";
}

std::wstring UnixToWindowsPath(const std::wstring& unixPath) {
    std::wstring p = L"Z:" + unixPath;
    for (auto& c : p)
        if (c == L'/') c = L'\\';
    return p;
}

std::wstring DistDir() {
    const std::wstring unixDist = EnvVar(L"TARVEL_DIST");
    if (unixDist.empty() || unixDist == L"/") {
        // Without it, a copy of the installation would copy the whole disk.
        fprintf(stderr, "TARVEL_DIST is not set: run the tests through ctest\n");
        ExitProcess(2);
    }
    std::wstring dist = UnixToWindowsPath(unixDist);
    if (!dist.empty() && dist.back() != L'\\') dist += L'\\';
    return dist;
}

void CopyInstallation(const TempDir& dir) { CopyTree(DistDir(), dir.Path()); }

void EmptyMusicFolder(const TempDir& dir) {
    StringList staged;
    ListFiles(dir / L"Music\\", staged, L"*.*");
    for (const auto& name : staged) DeleteFileW((dir / (L"Music\\" + name)).c_str());
}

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

Process StartProcess(const std::wstring& exe, const std::wstring& arguments) {
    std::wstring command = L"\"" + exe + L"\"";
    if (!arguments.empty()) command += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    Process p;
    std::wstring folder = exe.substr(0, exe.find_last_of(L'\\') + 1);
    if (CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       folder.c_str(), &startup, &info)) {
        CloseHandle(info.hThread);
        p.handle.reset(info.hProcess);
        p.id = info.dwProcessId;
    }
    return p;
}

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
        "import -window root" + CropOption(area) + " png:- | convert png:- -format '%#' info:", true);
    if (r.Ok()) return r.output;
    static std::atomic<int> failures{0};
    return "(no picture " + std::to_string(++failures) + ")";
}

bool Xdo(const std::string& args) { return RunUnixChecked("xdotool " + args).Ok(); }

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
    EnumWindows(CollectMatchingWindow,
        reinterpret_cast<LPARAM>(&q));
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

}  // namespace test

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace test {

struct BoxWatcher::State {
    std::atomic<bool> stop{false};
    mutable std::mutex lock;
    std::vector<Box> boxes;
    std::function<void(HWND)> whileOpen;
    std::thread thread;
};

namespace {

// The icons a message box takes from the system.
const struct {
    LPCWSTR id;
    BoxIcon kind;
} SharedIcons[] = {{IDI_HAND, BoxIcon::Error}, {IDI_EXCLAMATION, BoxIcon::Warning},
                   {IDI_ASTERISK, BoxIcon::Information}, {IDI_QUESTION, BoxIcon::Question}};

BoxIcon IconKind(HICON icon) {
    for (const auto& s : SharedIcons)
        if (LoadIconW(nullptr, s.id) == icon) return s.kind;
    return BoxIcon::Other;
}

// Pixels of a 32-bit top-down bitmap the size of a control.
struct Canvas {
    UniqueHBitmap bitmap;
    uint32_t* bits = nullptr;
    Canvas(HDC dc, int width, int height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        bitmap.reset(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0));
        bits = static_cast<uint32_t*>(p);
    }
};

int ChangedPixels(const uint32_t* a, const uint32_t* b, size_t count) {
    int changed = 0;
    for (size_t i = 0; i < count; ++i)
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)) > 8) {
                ++changed;
                break;
            }
    return changed;
}

// Another process's icon handles mean nothing here: draw each shared icon on the
// control's background (its corner, which icons leave clear) and compare with what
// the screen shows. The box may not be painted yet, so look a few times.
BoxIcon IconOnScreen(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return BoxIcon::Other;
    const size_t count = static_cast<size_t>(width) * height;
    UniqueScreenDC screen(GetDC(nullptr));
    Canvas shot(screen.get(), width, height), trial(screen.get(), width, height);
    UniqueHDC dc(CreateCompatibleDC(screen.get()));
    if (!shot.bits || !trial.bits || !dc) return BoxIcon::Other;
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (attempt) Sleep(50);
        SelectObject(dc.get(), shot.bitmap.get());
        BitBlt(dc.get(), 0, 0, width, height, screen.get(), r.left, r.top, SRCCOPY);
        GdiFlush();
        SelectObject(dc.get(), trial.bitmap.get());
        for (const auto& s : SharedIcons) {
            std::fill(trial.bits, trial.bits + count, shot.bits[0]);
            DrawIconEx(dc.get(), 0, 0, LoadIconW(nullptr, s.id), width, height, 0, nullptr,
                       DI_NORMAL);
            GdiFlush();
            if (ChangedPixels(shot.bits, trial.bits, count) * 50 <= static_cast<int>(count))
                return s.kind;
        }
    }
    return BoxIcon::Other;
}

BOOL CALLBACK CollectBoxPart(HWND child, LPARAM param) {
    auto* box = reinterpret_cast<MessageBoxContents*>(param);
    if (!IsWindowVisible(child)) return TRUE;
    wchar_t cls[32] = L"";
    GetClassNameW(child, cls, 32);
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    if (_wcsicmp(cls, L"Button") == 0) {
        box->buttons.push_back(GetDlgCtrlID(child));
    } else if (_wcsicmp(cls, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
        auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        DWORD owner = 0;
        GetWindowThreadProcessId(child, &owner);
        if (!icon) box->icon = BoxIcon::None;
        else if (owner == GetCurrentProcessId()) box->icon = IconKind(icon);
        else box->icon = IconOnScreen(child);
    }
    return TRUE;
}

int LeftEdge(HWND parent, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(parent, id), &r);
    return r.left;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, BoxIcon icon) {
    static const char* const names[] = {"None", "Error", "Warning", "Information", "Question",
                                        "Other"};
    return out << names[static_cast<int>(icon)];
}

MessageBoxContents ReadMessageBox(HWND box) {
    MessageBoxContents contents;
    wchar_t caption[256] = L"", text[1024] = L"";
    InternalGetWindowText(box, caption, 256);
    // A box may be found before its text is in place.
    for (int i = 0; i < 25 && !text[0]; ++i) {
        DWORD_PTR ignored;
        SendMessageTimeoutW(GetDlgItem(box, 0xFFFF), WM_GETTEXT, 1024,
                            reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &ignored);
        if (!text[0]) Sleep(20);
    }
    contents.caption = caption;
    contents.text = text;
    EnumChildWindows(box, CollectBoxPart, reinterpret_cast<LPARAM>(&contents));
    std::sort(contents.buttons.begin(), contents.buttons.end(),
              [box](int a, int b) { return LeftEdge(box, a) < LeftEdge(box, b); });
    return contents;
}

BoxWatcher::BoxWatcher() : state_(new State) {
    State* s = state_;
    s->thread = std::thread([s] {
        while (!s->stop) {
            for (HWND box : FindTopWindows(L"#32770", L"", GetCurrentProcessId())) {
                if (!IsWindowVisible(box)) continue;
                Box contents = ReadMessageBox(box);
                const bool hasOk = std::find(contents.buttons.begin(), contents.buttons.end(),
                                             IDOK) != contents.buttons.end();
                std::function<void(HWND)> action;
                {
                    std::lock_guard<std::mutex> guard(s->lock);
                    s->boxes.push_back(std::move(contents));
                    action = s->whileOpen;
                }
                if (action) action(box);
                PostMessageW(box, WM_COMMAND, hasOk ? IDOK : IDNO, 0);
                // Wait for it to go so one box is not counted twice.
                for (int i = 0; i < 100 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(20);
            }
            Sleep(20);
        }
    });
}

BoxWatcher::~BoxWatcher() {
    state_->stop = true;
    state_->thread.join();
    delete state_;
}

void BoxWatcher::WhileOpen(std::function<void(HWND)> action) {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->whileOpen = std::move(action);
}

std::vector<BoxWatcher::Box> BoxWatcher::Boxes() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->boxes;
}

}  // namespace test

#include <cmath>

namespace test {

std::string WavTone(double seconds) {
    auto put = [](std::string& s, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) s += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const uint32_t rate = 8000;
    const uint32_t n = static_cast<uint32_t>(rate * seconds);
    std::string wav = "RIFF";
    put(wav, 36 + n, 4);
    wav += "WAVEfmt ";
    put(wav, 16, 4);
    put(wav, 1, 2);     // PCM
    put(wav, 1, 2);     // mono
    put(wav, rate, 4);  // samples per second
    put(wav, rate, 4);  // bytes per second
    put(wav, 1, 2);     // block align
    put(wav, 8, 2);     // bits per sample
    wav += "data";
    put(wav, n, 4);
    for (uint32_t i = 0; i < n; ++i)
        wav += static_cast<char>(128 + static_cast<int>(60 * std::sin(i * 2 * 3.14159265 * 440 / rate)));
    return wav;
}

}  // namespace test

namespace test {

std::wstring UserSettingsFile(const std::wstring& installDir) {
    std::wstring user;
    const bool known = GetLoginUserName(user);
    return SettingsFileNameFor(installDir, known, user);
}

HWND WaitForTarvelWindow(DWORD processId, int timeoutMs) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            auto windows = FindTopWindows(identity::ApplicationClass, identity::TarvelTitle, processId);
            found = windows.empty() ? nullptr : windows.front();
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

HWND WaitForMessageBox(DWORD processId, int timeoutMs) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND w : FindTopWindows(L"#32770", L"", processId)) {
                wchar_t text[8] = L"";
                if (!IsWindowVisible(w) || !GetDlgItemTextW(w, 0xFFFF, text, 8)) continue;
                found = w;
                return true;
            }
            return false;
        },
        timeoutMs);
    return found;
}

std::string TrayPicture() { return ScreenPicture(RECT{1002, 745, 1026, 769}); }

HWND VisibleMenu(DWORD processId) {
    for (HWND w : FindTopWindows(L"#32768", L"", processId))
        if (IsWindowVisible(w)) return w;
    return nullptr;
}

HWND OpenTrayMenu(DWORD processId) {
    const std::string at = std::to_string(TrayIconX) + " " + std::to_string(TrayIconY);
    const std::string beside = std::to_string(TrayIconX + 1) + " " + std::to_string(TrayIconY);
    HWND menu = nullptr;
    for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
        Xdo("mousemove " + at);
        Xdo("mousemove " + beside);
        Sleep(200);
        Xdo("click 3");
        WaitUntil([&] { return (menu = VisibleMenu(processId)) != nullptr; }, 5000);
    }
    return menu;
}

std::wstring VisibleTooltip() {
    for (HWND w : FindTopWindows(L"tooltips_class32", L"")) {
        if (!IsWindowVisible(w)) continue;
        wchar_t text[256] = L"";
        DWORD_PTR n = 0;
        SendMessageTimeoutW(w, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                            2000, &n);
        if (text[0]) return text;
    }
    return L"";
}

bool HasKeyboard(HWND window) {
    wchar_t title[256] = L"";
    InternalGetWindowText(window, title, 256);
    return GetForegroundWindow() == window &&
           RunUnix("xdotool getwindowfocus getwindowname").output == Narrow(title) + "\n";
}

std::vector<std::string> SinkInputs() {
    std::vector<std::string> ids;
    const UnixResult r = RunUnixChecked("pactl list short sink-inputs");
    if (!r.Ok()) return {UnknownStreams};
    size_t at = 0;
    while (at < r.output.size()) {
        size_t end = r.output.find('\n', at);
        if (end == std::string::npos) end = r.output.size();
        const std::string line = r.output.substr(at, end - at);
        if (!line.empty()) ids.push_back(line.substr(0, line.find('\t')));
        at = end + 1;
    }
    return ids;
}

bool Contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::vector<DWORD> SaverProcesses() {
    std::vector<DWORD> ids;
    for (HWND w : FindTopWindows(SaverClass, L"")) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid) ids.push_back(pid);
    }
    for (DWORD pid : ProcessesNamed(SaverFileName)) ids.push_back(pid);
    return ids;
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
    for (BOOL more = Process32FirstW(raw, &entry); more; more = Process32NextW(raw, &entry))
        if (_wcsicmp(entry.szExeFile, fileName) == 0) ids.push_back(entry.th32ProcessID);
    return ids;
}

void KillProcess(DWORD pid) {
    UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
    if (!process) return;
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), 5000);
}

HeldHotKey::HeldHotKey(UINT virtualKey)
    : window_(CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                            nullptr)),
      held_(window_ && RegisterHotKey(window_, 77, 0, virtualKey)) {}

void HeldHotKey::Release() {
    if (held_) UnregisterHotKey(window_, 77);
    held_ = false;
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
}

}  // namespace test
