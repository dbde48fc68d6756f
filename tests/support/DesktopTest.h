// Tarvel on Wine's 1024x768 desktop, seen as a user sees it: its windows, its tray
// icon and menu, its screen saver, windows found by what they show and clicked.
// What every end-to-end fixture of the real Tarvel.exe begins with: a copy of the
// staged installation in a temporary folder, Tarvel started from it on Wine's
// desktop, and afterwards no Tarvel and no logon entry left behind.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "foundation/LogonEntry.h"
#include "foundation/RestRecord.h"
#include "tests/support/Files.h"
#include "tests/support/Processes.h"
#include "tests/support/UnixSide.h"

namespace test {

// The settings file of the Wine user in an installation folder.
std::wstring UserSettingsFile(const std::wstring& installDir);
// The events of a record of rests, without their times: "rest-start,60," a line; a
// torn last line too, as it stands. None when there is no record.
std::vector<std::string> RecordEvents(const std::wstring& recordFile);
// Tarvel's hidden application window in the given process, once it is there.
HWND WaitForTarvelWindow(DWORD processId, int timeoutMs = 15000);

// A fingerprint of what the notification area of Wine's 1024x768 desktop shows now
// (where Tarvel's icon, the only one, sits).
std::string TrayPicture();
// Where that icon sits on the screen.
inline constexpr int TrayIconX = 1013, TrayIconY = 757;
// Whether the notification area shows no icon at all: the taskbar's one colour.
bool TrayShowsNoIcon();
// The picture of the empty notification area, once no Tarvel runs any more, its
// icon has gone (that of an earlier test's Tarvel may linger a moment), no hint or
// balloon shows and the picture holds still; the pointer is moved off the tray
// first. A tray that does not empty fails the test.
std::string EmptyTrayPicture();
// The tray icon's hint, shown by resting the pointer on the icon, once it begins
// with the given text (or the last tooltip seen when none does in time).
std::wstring HoverTrayHint(const std::wstring& start, int timeoutMs = 10000);
// The pointer moved off the tray, once no tooltip shows any more.
bool PointerLeavesTray();
// The visible pop-up menu of a process, or nullptr.
HWND VisibleMenu(DWORD processId);
// The tray icon's menu opened by a right click on the icon, or nullptr. Clicks
// again if no menu comes: Wine may miss a click that follows the pointer too soon.
HWND OpenTrayMenu(DWORD processId);
// The middle of a row of a shown pop-up menu, given its rows from top to bottom:
// 'i' an item, '-' a separator (half an item's height, as Wine draws them).
POINT MenuRowCentre(HWND menu, const std::string& rows, size_t row);
// The text of the tooltip shown now (a tray icon's hint, a balloon), or empty; and
// the texts of all shown.
std::wstring VisibleTooltip();
std::vector<std::wstring> VisibleTooltips();

// Our screen saver's processes: by their window and by their file name, also one
// still starting without a window.
inline constexpr wchar_t SaverClass[] = L"TarvelScreenSaver";
inline constexpr wchar_t SaverFileName[] = L"Tarvel.scr";
std::vector<DWORD> SaverProcesses();

// ---- Windows found by what they show, and clicked -----------------------------------

enum class TextMatch { Exact, Prefix };
// Shown: only a child the user can see now (not one on a hidden page); Any: also
// one inside a window not shown yet.
enum class Seen { Shown, Any };
// The first child window (at any depth) of the class (empty: any class) whose text
// is the given one, or begins with it; an empty text matches any. The texts are
// read with a bounded wait, so another process's hung window cannot stall the search.
HWND FindChild(HWND parent, const std::wstring& cls, const std::wstring& text = L"",
               TextMatch match = TextMatch::Exact, Seen seen = Seen::Shown);
// The pointer moved to the screen point, then a left click, as the user gives it.
void ClickAt(int x, int y);
void ClickAt(POINT at);
// A left click in the middle of the window.
void ClickCentre(HWND window);
POINT CentreOf(const RECT& r);

class TarvelDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        CopyInstallation(dir);
        emptyTray = EmptyTrayPicture();
    }
    void TearDown() override {
        tarvel.Kill();
        // Tarvel writes it as it ends; the next test starts without it.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, RunKeyPath, L"Tarvel.exe");
    }
    std::wstring SettingsPath() const { return UserSettingsFile(dir.Path()); }
    std::wstring RecordPath() const { return RecordFileNameFor(SettingsPath()); }
    std::vector<std::string> RecordEvents() const { return test::RecordEvents(RecordPath()); }
    // Writes the settings file as given, starts Tarvel and waits for its window
    // and its tray icon.
    void Launch(const std::string& settingsFile) {
        WriteFileBytes(SettingsPath(), settingsFile);
        tarvel = StartProcess(dir / L"Tarvel.exe");
        ASSERT_TRUE(tarvel.handle);
        ASSERT_NE(WaitForTarvelWindow(tarvel.id), nullptr);
        ASSERT_TRUE(WaitUntil([&] { return TrayPicture() != emptyTray; }, 15000)) << "no tray icon";
    }

    TempDir dir;
    Process tarvel;
    std::string emptyTray;
};

}  // namespace test
