// Helpers shared by the test programs: temporary folders, files, processes,
// message pumping and commands run on the Unix side of Wine (xdotool, import).
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "Handles.h"

namespace test {

std::wstring Widen(const std::string& s);
std::string Narrow(const std::wstring& s);

// A fresh folder below the temp folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::wstring& Path() const { return path_; }  // ends with a backslash
    std::wstring operator/(const std::wstring& name) const { return path_ + name; }

private:
    std::wstring path_;
};

void RemoveTree(const std::wstring& path);
void CreateFolders(const std::wstring& path);
// Bytes as they stand (ANSI text, binary junk).
void WriteFileBytes(const std::wstring& path, const std::string& bytes);
std::string ReadFileBytes(const std::wstring& path);
// Text as the bytes of a UTF-16LE file with its byte-order mark.
std::string Utf16FileBytes(const std::wstring& text);
bool PathExists(const std::wstring& path);
void CopyTree(const std::wstring& from, const std::wstring& to);
// Every file below a folder, by its path relative to the folder, with its bytes.
std::map<std::wstring, std::string> FilesBelow(const std::wstring& folder);

std::wstring EnvVar(const wchar_t* name);
std::wstring UnixToWindowsPath(const std::wstring& unixPath);
// The staged installation folder of this build (dist/x64).
std::wstring DistDir();
// A copy of the staged installation folder in a temporary folder.
void CopyInstallation(const TempDir& dir);
// Deletes the files of the copy's Music folder, so a test sees only the pieces it adds.
void EmptyMusicFolder(const TempDir& dir);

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
Process StartProcess(const std::wstring& exe, const std::wstring& arguments = L"");

// Runs a shell command on the Unix side and returns what it printed.
struct UnixResult {
    bool finished = false;
    int exitCode = -1;
    std::string output;
    bool Ok() const { return finished && exitCode == 0; }
};
UnixResult RunUnix(const std::string& command, int timeoutMs = 20000);
// RunUnix for a command whose result the test relies on (input sent, a picture, a
// query): one that did not finish, failed or, with mustPrint, printed nothing fails
// the test here and returns a result whose Ok() is false, so "could not observe"
// never reads as an observation.
UnixResult RunUnixChecked(const std::string& command, bool mustPrint = false,
                          int timeoutMs = 20000);
// Screenshot as a PNG in the test artifacts folder, of the whole screen or of the
// given screen area; returns its Unix path.
std::string Screenshot(const std::string& name, const RECT* area = nullptr);
// A fingerprint of what the given screen area shows now. A failed capture fails the
// test and returns a text equal to no picture and to no other failed capture.
std::string ScreenPicture(const RECT& area);
// Runs xdotool with the given arguments (pointer and keyboard input); input that
// did not reach the X server fails the test. True when it did.
bool Xdo(const std::string& args);
std::string ArtifactsDir();  // Unix path

// Windows of another process, by class and title.
std::vector<HWND> FindTopWindows(const std::wstring& className, const std::wstring& title,
                                 DWORD processId = 0);
DWORD ProcessOf(HWND window);
// What another process's window shows: its text (a bounded wait, so a hung
// window cannot stall the test) and its place on the screen.
std::wstring WindowTextOf(HWND window);
RECT WindowRectOf(HWND window);

}  // namespace test

namespace test {

enum class BoxIcon { None, Error, Warning, Information, Question, Other };
std::ostream& operator<<(std::ostream& out, BoxIcon icon);

// The buttons of a message box by their command ids, left to right.
using BoxButtons = std::vector<int>;
inline const BoxButtons OkButton{IDOK};
inline const BoxButtons YesNoButtons{IDYES, IDNO};

struct MessageBoxContents {
    std::wstring caption, text;
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons;
};
// What a message box shows. The icon is one of the system's shared icons: this
// process's boxes are told by handle, another's by what the screen shows.
MessageBoxContents ReadMessageBox(HWND box);

// Closes every message box this process shows while it lives, as a user pressing
// OK would (No where there is no OK), and remembers what each box showed.
class BoxWatcher {
public:
    BoxWatcher();
    ~BoxWatcher();
    using Box = MessageBoxContents;
    std::vector<Box> Boxes() const;
    // Runs on the watcher's thread while each box is still open, before it is closed:
    // what a user does while a box waits.
    void WhileOpen(std::function<void(HWND box)> action);

private:
    struct State;
    State* state_;
};

}  // namespace test

namespace test {
// A mono 8-bit PCM tone of the given length, as the bytes of a WAV file.
std::string WavTone(double seconds);
}  // namespace test

namespace test {
// The settings file of the Wine user in an installation folder.
std::wstring UserSettingsFile(const std::wstring& installDir);
// Tarvel's hidden application window in the given process, once it is there.
HWND WaitForTarvelWindow(DWORD processId, int timeoutMs = 15000);
// A visible message box of the given process whose text is in place, once it is there.
HWND WaitForMessageBox(DWORD processId, int timeoutMs = 15000);

// A fingerprint of what the notification area of Wine's 1024x768 desktop shows now
// (where Tarvel's icon, the only one, sits).
std::string TrayPicture();
// Where that icon sits on the screen.
inline constexpr int TrayIconX = 1013, TrayIconY = 757;
// The visible pop-up menu of a process, or nullptr.
HWND VisibleMenu(DWORD processId);
// The tray icon's menu opened by a right click on the icon, or nullptr. Clicks
// again if no menu comes: Wine may miss a click that follows the pointer too soon.
HWND OpenTrayMenu(DWORD processId);
// The text of the tooltip shown now (a tray icon's hint, a balloon), or empty.
std::wstring VisibleTooltip();
// Keys reach a window only once it is the foreground window and Wine has moved the
// X input focus to it, a little later.
bool HasKeyboard(HWND window);

// The streams PulseAudio plays now, by id: each piece Wine plays is a new one. When
// PulseAudio cannot be asked, the test fails and the list holds UnknownStreams
// alone, so it never reads as "nothing plays".
inline constexpr char UnknownStreams[] = "(streams unknown)";
std::vector<std::string> SinkInputs();
bool Contains(const std::vector<std::string>& ids, const std::string& id);

// Our screen saver's processes: by their window and by their file name, also one
// still starting without a window.
inline constexpr wchar_t SaverClass[] = L"TarvelScreenSaver";
inline constexpr wchar_t SaverFileName[] = L"Tarvel.scr";
std::vector<DWORD> SaverProcesses();
// Processes whose program file has the given name, by id (a failed process
// snapshot fails the test).
std::vector<DWORD> ProcessesNamed(const wchar_t* fileName);
void KillProcess(DWORD pid);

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
