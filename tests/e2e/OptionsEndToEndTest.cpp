// The real Tarvel.exe's options dialog in Wine's virtual desktop, opened from the
// tray icon and driven by pointer and keys as a user would; what counts is what
// the user sees and hears, and the files on disk.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/Handles.h"
#include "foundation/Identity.h"
#include "foundation/Paths.h"
#include "foundation/Settings.h"
#include "tests/support/DesktopTest.h"
#include "tests/support/TestSupport.h"

namespace {

using test::ClickAt;
using test::ClickCentre;
using test::FindChild;
using test::Narrow;
using test::WindowRectOf;
using test::WindowTextOf;
using test::Xdo;

// Where our only icon sits in the notification area of the 1024x768 virtual desktop.
constexpr int kIconX = test::TrayIconX, kIconY = test::TrayIconY;

std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// One window below the dialog as another process sees it.
struct Child {
    HWND hwnd = nullptr;
    std::wstring cls, text;
    RECT rect{};
    bool visible = false;
};

BOOL CALLBACK CollectChild(HWND w, LPARAM param) {
    Child c;
    c.hwnd = w;
    wchar_t cls[64] = L"";
    GetClassNameW(w, cls, 64);
    c.cls = cls;
    c.text = WindowTextOf(w);
    GetWindowRect(w, &c.rect);
    c.visible = IsWindowVisible(w);
    reinterpret_cast<std::vector<Child>*>(param)->push_back(c);
    return TRUE;
}

std::vector<Child> Children(HWND parent) {
    std::vector<Child> all;
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&all));
    return all;
}

bool IsClass(const Child& c, const wchar_t* cls) { return _wcsicmp(c.cls.c_str(), cls) == 0; }

bool Overlap(const RECT& a, const RECT& b) {
    RECT both{};
    return IntersectRect(&both, &a, &b) != FALSE;
}

// "Tarvel - 00:29:51  left" -> 1791; -1 when the text is no such hint.
int HintSeconds(const std::wstring& hint) {
    int h = 0, m = 0, s = 0;
    if (swscanf(hint.c_str(), L"Tarvel - %d:%d:%d", &h, &m, &s) != 3) return -1;
    return (h * 60 + m) * 60 + s;
}

// Values the test sets under the machine's real policy key (in the 64-bit view, as
// Tarvel reads it); each goes again at the end, and the key when the test made it.
class MachinePolicy {
public:
    MachinePolicy() {
        DWORD disposition = 0;
        ThrowIfWin32Error(
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, PolicyKeyPath, 0, nullptr, 0,
                            KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, key_.put(), &disposition),
            L"Cannot create the machine's policy key");
        made_ = disposition == REG_CREATED_NEW_KEY;
    }
    ~MachinePolicy() {
        for (const std::wstring& name : names_) RegDeleteValueW(key_.get(), name.c_str());
        key_.reset();
        if (made_) RegDeleteKeyExW(HKEY_LOCAL_MACHINE, PolicyKeyPath, KEY_WOW64_64KEY, 0);
    }
    void Put(const wchar_t* name, DWORD value) { Set(name, REG_DWORD, &value, sizeof value); }
    void Put(const wchar_t* name, const std::wstring& text) {
        Set(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    void Remove(const wchar_t* name) {
        ASSERT_EQ(RegDeleteValueW(key_.get(), name), ERROR_SUCCESS) << Narrow(name);
    }
    // What Group Policy sends every window once it has applied the policies.
    static void Announce() {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                            reinterpret_cast<LPARAM>(L"Policy"), SMTO_ABORTIFHUNG, 5000, &result);
    }

private:
    void Set(const wchar_t* name, DWORD type, const void* data, DWORD size) {
        ThrowIfWin32Error(
            RegSetValueExW(key_.get(), name, 0, type, static_cast<const BYTE*>(data), size),
            L"Cannot write a machine policy");
        names_.emplace_back(name);
    }

    UniqueHKey key_;
    bool made_ = false;
    std::vector<std::wstring> names_;
};

class OptionsOnDesktop : public test::TarvelDesktopTest {
protected:
    void SetUp() override {
        TarvelDesktopTest::SetUp();
        test::EmptyMusicFolder(dir);
        Xdo("mousemove 400 300");
    }
    void TearDown() override {
        tarvel.Kill();
        for (DWORD pid : test::SaverProcesses()) test::KillProcess(pid);
        if (!saverCopy.empty()) DeleteFileW(saverCopy.c_str());
        TarvelDesktopTest::TearDown();
    }
    void Start(const std::string& settings) {
        Launch("[Settings]\r\nAutoRun=0\r\nAutoUpdate=0\r\n" + settings);
    }
    // Tarvel closes as Exit closes it; the next start finds the tray empty again.
    void Stop() {
        PostMessageW(test::WaitForTarvelWindow(tarvel.id), WM_CLOSE, 0, 0);
        ASSERT_TRUE(tarvel.WaitForExit(15000));
        test::WaitUntil([&] { return test::TrayPicture() == emptyTray; }, 15000);
    }
    std::wstring dialogCaption = L"Option";
    HWND Dialog() const {
        for (HWND w : test::FindTopWindows(identity::FormClass, dialogCaption, tarvel.id))
            if (IsWindowVisible(w)) return w;
        return nullptr;
    }
    // A double click on the tray icon runs the menu's default item, Option.
    HWND OpenOptions() {
        HWND dialog = nullptr;
        for (int attempt = 0; attempt < 3 && !dialog; ++attempt) {
            Xdo("mousemove " + At(kIconX, kIconY));
            Xdo("mousemove " + At(kIconX + 1, kIconY));
            Sleep(200);
            Xdo("click --repeat 2 --delay 100 1");
            test::WaitUntil([&] { return (dialog = Dialog()) != nullptr; }, 8000);
        }
        // Keys typed too early go to whatever had the focus before.
        if (dialog) test::WaitUntil([&] { return test::HasKeyboard(dialog); }, 10000);
        return dialog;
    }
    // Ctrl+Tab until the page with that caption shows.
    bool ShowPage(HWND dialog, const std::wstring& caption) {
        for (int presses = 0; presses <= 6; ++presses) {
            if (test::WaitUntil(
                    [&] { return FindChild(dialog, L"TarvelTabSheet", caption) != nullptr; },
                    presses ? 2000 : 0))
                return true;
            Xdo("key ctrl+Tab");
        }
        return false;
    }
    // The time left that the tray hint shows when the pointer rests on the icon.
    int HintedSecondsLeft() {
        Xdo("mousemove 400 300");
        Sleep(300);
        Xdo("mousemove " + At(kIconX, kIconY));
        Xdo("mousemove " + At(kIconX + 1, kIconY));
        std::wstring hint;
        test::WaitUntil(
            [&] {
                hint = test::VisibleTooltip();
                return HintSeconds(hint) >= 0;
            },
            10000);
        return HintSeconds(hint);
    }
    // Replaces the text of the top field of the page shown (on the General page the
    // work period's) with the number typed.
    void TypeIntoTopField(HWND dialog, const std::string& number) {
        HWND field = nullptr;
        for (const Child& c : Children(dialog))
            if (c.visible && IsClass(c, L"Edit") &&
                (!field || c.rect.top < WindowRectOf(field).top))
                field = c.hwnd;
        ASSERT_NE(field, nullptr) << "no number field on the page shown";
        ClickCentre(field);
        Xdo("key End BackSpace BackSpace BackSpace BackSpace BackSpace");
        Xdo("type " + number);
        ASSERT_TRUE(
            test::WaitUntil([&] { return WindowTextOf(field) == test::Widen(number); }, 5000))
            << "the field shows " << Narrow(WindowTextOf(field));
    }
    bool Closes(HWND dialog) {
        return test::WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); },
                               10000);
    }

    std::wstring saverCopy;
};

TEST_F(OptionsOnDesktop, OkSavesTheTypedWorkPeriodAndTheRunningCountGoesOn) {
    ASSERT_NO_FATAL_FAILURE(Start("WorkPeriod=30\r\nRestPeriod=5\r\nAlertMethod=0\r\n"));
    const int before = HintedSecondsLeft();
    ASSERT_GT(before, 0) << "no time in the tray hint";
    const ULONGLONG hinted = GetTickCount64();

    HWND dialog = OpenOptions();
    ASSERT_NE(dialog, nullptr) << "a double click on the icon opens no Option window";
    ASSERT_NO_FATAL_FAILURE(TypeIntoTopField(dialog, "37"));
    Xdo("key Return");
    ASSERT_TRUE(Closes(dialog)) << "Enter does not close the dialog";

    const std::string text = test::ReadFileBytes(SettingsPath());
    EXPECT_NE(text.find("\r\nWorkPeriod=37\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nRestPeriod=5\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nAlertMethod=0\r\n"), std::string::npos) << text;

    // The count of the running period goes on from where it was.
    const int after = HintedSecondsLeft();
    const int elapsed = static_cast<int>((GetTickCount64() - hinted) / 1000);
    EXPECT_NEAR(before - after, elapsed, 3)
        << "hint went from " << before << " s to " << after << " s left in " << elapsed << " s";
    EXPECT_TRUE(tarvel.Running());
}

TEST_F(OptionsOnDesktop, CancelAndEscapeLeaveTheSettingsFileAsItWas) {
    ASSERT_NO_FATAL_FAILURE(Start("WorkPeriod=30\r\n"));
    const std::string saved = test::ReadFileBytes(SettingsPath());
    const struct {
        const char* how;
        bool clickCancel;
    } closings[] = {{"Cancel clicked", true}, {"Escape pressed", false}};
    for (const auto& closing : closings) {
        SCOPED_TRACE(closing.how);
        HWND dialog = OpenOptions();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NO_FATAL_FAILURE(TypeIntoTopField(dialog, "12"));
        if (closing.clickCancel) {
            HWND cancel = FindChild(dialog, L"Button", L"&Cancel");
            ASSERT_NE(cancel, nullptr);
            ClickCentre(cancel);
        } else {
            Xdo("key Escape");
        }
        ASSERT_TRUE(Closes(dialog));
        EXPECT_EQ(test::ReadFileBytes(SettingsPath()), saved);
    }
    EXPECT_TRUE(tarvel.Running());
}

TEST_F(OptionsOnDesktop, PreviewRunsInsideThePaneAndEndsWithTheDialog) {
    saverCopy = GetScreenSaverDir() + test::SaverFileName;
    ASSERT_TRUE(
        CopyFileW((test::DistDir() + test::SaverFileName).c_str(), saverCopy.c_str(), FALSE))
        << Narrow(saverCopy);
    ASSERT_NO_FATAL_FAILURE(Start("WorkPeriod=30\r\nScreenSaver=Tarvel.scr\r\n"));
    HWND dialog = OpenOptions();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(ShowPage(dialog, L"Screen saver"));
    HWND savers = FindChild(dialog, L"ComboBox", L"");
    ASSERT_NE(savers, nullptr);
    EXPECT_EQ(WindowTextOf(savers), test::SaverFileName);
    HWND pane = FindChild(dialog, L"TarvelPanel", L"Preview");
    ASSERT_NE(pane, nullptr);
    const RECT paneRect = WindowRectOf(pane);

    HWND previewButton = FindChild(dialog, L"Button", L"&Preview");
    ASSERT_NE(previewButton, nullptr);
    ClickCentre(previewButton);
    // The screen saver's own window, of another process, inside the pane. (Wine
    // shows nothing of a child window that another process draws, so what it
    // draws cannot be seen on the screen here.)
    HWND preview = nullptr;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            for (const Child& c : Children(pane))
                if (c.visible && test::ProcessOf(c.hwnd) != tarvel.id) preview = c.hwnd;
            return preview != nullptr;
        },
        20000))
        << "no preview window in the pane";
    const DWORD saverProcess = test::ProcessOf(preview);
    const RECT inner = WindowRectOf(preview);
    EXPECT_TRUE(inner.left >= paneRect.left && inner.top >= paneRect.top &&
                inner.right <= paneRect.right && inner.bottom <= paneRect.bottom &&
                inner.right - inner.left > 200)
        << "preview " << Describe(inner) << " in the pane " << Describe(paneRect);

    // Closing the dialog closes the preview, and its screen saver ends.
    Xdo("key Escape");
    ASSERT_TRUE(Closes(dialog));
    std::vector<DWORD> left;
    EXPECT_TRUE(test::WaitUntil([&] { return (left = test::SaverProcesses()).empty(); }, 10000))
        << left.size() << " screen saver processes left, the preview's was " << saverProcess;
    EXPECT_TRUE(tarvel.Running());
}

TEST_F(OptionsOnDesktop, MusicAddedFromElsewherePlaysAndDeletedGoes) {
    ASSERT_EQ(test::RunUnix("pactl list short sink-inputs").exitCode, 0) << "no PulseAudio here";
    test::TempDir elsewhere;
    const std::wstring piece = elsewhere / L"Brook.wav";
    test::WriteFileBytes(piece, test::WavTone(30));
    ASSERT_NO_FATAL_FAILURE(Start("WorkPeriod=30\r\n"));
    HWND dialog = OpenOptions();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(ShowPage(dialog, L"Music"));

    HWND add = FindChild(dialog, L"Button", L"&Add");
    ASSERT_NE(add, nullptr);
    ClickCentre(add);
    HWND open = nullptr;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            for (HWND w : test::FindTopWindows(L"#32770", L"", tarvel.id))
                if (IsWindowVisible(w) && w != dialog) open = w;
            return open != nullptr;
        },
        10000))
        << "Add shows no file dialog";
    ASSERT_TRUE(test::WaitUntil([&] { return test::HasKeyboard(open); }, 10000));
    // The file name field has the focus.
    Xdo("type --delay 20 '" + Narrow(piece) + "'");
    Xdo("key Return");
    ASSERT_TRUE(Closes(open)) << "the file dialog stays";

    const std::wstring playlist = dir / L"Music\\Brook.m3u";
    // Made first and written after, unshared: wait for its line.
    ASSERT_TRUE(test::WaitUntil([&] { return !test::ReadFileBytes(playlist).empty(); }, 5000))
        << "no Brook.m3u";
    EXPECT_EQ(test::ReadFileBytes(playlist), Narrow(piece) + "\r\n");
    HWND list = FindChild(dialog, L"ListBox", L"");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0) << "Brook.m3u is not selected";

    // The left half of the player is its Play button.
    HWND player = FindChild(dialog, L"TarvelMediaPlayer", L"");
    ASSERT_NE(player, nullptr);
    const RECT p = WindowRectOf(player);
    ASSERT_TRUE(test::SinkInputs().empty());
    ClickAt(p.left + (p.right - p.left) / 4, (p.top + p.bottom) / 2);
    EXPECT_TRUE(test::WaitUntil([] { return !test::SinkInputs().empty(); }, 10000))
        << "Play plays nothing";
    test::Screenshot("options-music-playing");

    HWND remove = FindChild(dialog, L"Button", L"&Delete");
    ASSERT_NE(remove, nullptr);
    ClickCentre(remove);
    HWND box = test::WaitForMessageBox(tarvel.id);
    ASSERT_NE(box, nullptr) << "Delete asks nothing";
    const test::MessageBoxContents question = test::ReadMessageBox(box);
    EXPECT_EQ(question.caption, L"Alert");
    EXPECT_EQ(question.text, L"Are you sure to delete seleted music?");
    EXPECT_EQ(question.icon, test::BoxIcon::Question);
    EXPECT_EQ(question.buttons, test::YesNoButtons);
    ClickCentre(GetDlgItem(box, IDYES));
    EXPECT_TRUE(test::WaitUntil([&] { return !test::PathExists(playlist); }, 5000))
        << "Brook.m3u stays";
    EXPECT_TRUE(test::PathExists(piece)) << "the piece itself was deleted";
    EXPECT_TRUE(test::WaitUntil([] { return test::SinkInputs().empty(); }, 5000))
        << "the deleted music plays on";
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
    EXPECT_TRUE(tarvel.Running());
}

TEST_F(OptionsOnDesktop, TheAlertStopsTheDialogsPlayerAndPlaysItsOwnMusic) {
    ASSERT_EQ(test::RunUnix("pactl list short sink-inputs").exitCode, 0) << "no PulseAudio here";
    test::WriteFileBytes(dir / L"Music\\alert.wav", test::WavTone(100));
    test::WriteFileBytes(dir / L"Music\\brook.wav", test::WavTone(100));
    // The work period ends a minute after the start, with the dialog open.
    ASSERT_NO_FATAL_FAILURE(
        Start("WorkPeriod=1\r\nRestPeriod=5\r\nAlertMethod=1\r\nPlayMethod=0\r\n"
              "MusicFile=alert.wav\r\n"));
    const ULONGLONG started = GetTickCount64();
    HWND dialog = OpenOptions();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(ShowPage(dialog, L"Music"));

    // The second entry, brook.wav, in the dialog's player.
    HWND list = FindChild(dialog, L"ListBox", L"");
    ASSERT_NE(list, nullptr);
    const RECT l = WindowRectOf(list);
    ClickAt(l.left + 30, l.top + 2 + 16 + 8);
    ASSERT_TRUE(test::WaitUntil([&] { return SendMessageW(list, LB_GETCURSEL, 0, 0) == 1; }, 5000))
        << "brook.wav is not selected";
    HWND player = FindChild(dialog, L"TarvelMediaPlayer", L"");
    ASSERT_NE(player, nullptr);
    HWND stop = FindChild(player, L"Button", L"Stop");
    ASSERT_NE(stop, nullptr);
    const RECT p = WindowRectOf(player);
    ClickAt(p.left + (p.right - p.left) / 4, (p.top + p.bottom) / 2);
    std::string dialogStream;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            const auto now = test::SinkInputs();
            if (now.size() == 1) dialogStream = now.front();
            return now.size() == 1;
        },
        10000))
        << "the dialog's player plays nothing";
    ASSERT_LT(GetTickCount64() - started, 50000u) << "too slow to play before the rest";
    EXPECT_TRUE(IsWindowEnabled(stop));

    std::vector<std::string> now;
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            now = test::SinkInputs();
            return now.size() == 1 && now.front() != dialogStream;
        },
        80000))
        << "after the work period " << now.size() << " streams play, the dialog's was "
        << dialogStream;
    EXPECT_FALSE(IsWindowEnabled(stop)) << "the dialog's player still shows itself playing";
    EXPECT_TRUE(IsWindowVisible(dialog)) << "the rest closed the dialog";
    test::Screenshot("options-alert-music");
}

// A language whose captions are much longer than the English ones.
constexpr char kLongLanguage[] = "Longwinded - 1033";
constexpr char kLongLanguageFile[] =
    "[OptionForm]\r\n"
    "LWorkPeriodPrefix.Caption=Please remind me to take a rest after\r\n"
    "LRestPeriodPrefix.Caption=And then let me rest for at least\r\n"
    "TabSheet0.Caption=General settings\r\n"
    "TabSheet1.Caption=Music to rest by\r\n"
    "TabSheet2.Caption=Screen saver choice\r\n"
    "TabSheet3.Caption=Language of texts\r\n"
    "TabSheet4.Caption=Breaks for the eyes\r\n"
    "TabSheet5.Caption=My working hours\r\n"
    "ActionRestoreDefault.Caption=&Restore every default setting\r\n";

// The width of a button's caption in the dialog's font at 96 DPI, as this process
// measures it, '&' taken out, with the button's edges.
int ButtonTextWidth(std::wstring text) {
    text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfCharSet = DEFAULT_CHARSET;
    wcscpy(lf.lfFaceName, L"Microsoft Sans Serif");
    UniqueHFont font(CreateFontIndirectW(&lf));
    UniqueScreenDC dc(GetDC(nullptr));
    HGDIOBJ before = SelectObject(dc.get(), font.get());
    SIZE size{};
    GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc.get(), before);
    return size.cx + 4 * GetSystemMetrics(SM_CXEDGE);
}

struct PeriodLine {
    RECT prefix{}, field{}, arrows{}, suffix{};
};

// The labels and the spin field standing on the line of the given prefix label.
bool FindLine(HWND dialog, const std::wstring& prefixText, PeriodLine& line, std::string& seen) {
    HWND prefix = FindChild(dialog, L"TarvelLabel", prefixText);
    if (!prefix) {
        seen = "no label " + Narrow(prefixText);
        return false;
    }
    line.prefix = WindowRectOf(prefix);
    const int middle = (line.prefix.top + line.prefix.bottom) / 2;
    bool field = false, arrows = false, suffix = false;
    for (const Child& c : Children(dialog)) {
        if (!c.visible || c.hwnd == prefix || c.rect.top > middle || c.rect.bottom < middle)
            continue;
        if (IsClass(c, L"Edit")) field = (line.field = c.rect, true);
        if (IsClass(c, L"msctls_updown32")) arrows = (line.arrows = c.rect, true);
        if (IsClass(c, L"TarvelLabel")) suffix = (line.suffix = c.rect, true);
    }
    seen = "prefix " + Describe(line.prefix) + " field " + Describe(line.field) + " arrows " +
           Describe(line.arrows) + " suffix " + Describe(line.suffix);
    return field && arrows && suffix;
}

TEST_F(OptionsOnDesktop, PagesInEnglishAndInALongLanguageAndThePeriodLinesNeverOverlap) {
    test::WriteFileBytes(dir / (L"Language\\" + test::Widen(kLongLanguage) + L".ini"),
                         kLongLanguageFile);
    // The Music page as a new installation shows it: the shipped music listed.
    test::CopyTree(test::DistDir() + L"Music\\", dir / L"Music\\");
    const struct {
        const char* name;
        std::string language;
        std::vector<std::wstring> pages, prefixes;
        std::wstring defaultButton;
    } languages[] = {
        {"english",
         "English - 1033",
         {L"General", L"Music", L"Screen saver", L"Language", L"Short breaks", L"Working hours"},
         {L"Alert me to have a rest in", L"Rest for at least"},
         L"De&fault"},
        {"long",
         kLongLanguage,
         {L"General settings", L"Music to rest by", L"Screen saver choice", L"Language of texts",
          L"Breaks for the eyes", L"My working hours"},
         {L"Please remind me to take a rest after", L"And then let me rest for at least"},
         L"&Restore every default setting"},
    };
    int fieldLeft[2] = {0, 0};
    int index = 0;
    for (const auto& language : languages) {
        SCOPED_TRACE(language.name);
        // Short breaks on, as a new installation has them, for the pictures of the pages.
        ASSERT_NO_FATAL_FAILURE(
            Start("WorkPeriod=30\r\nMicroBreaks=1\r\nLanguage=" + language.language + "\r\n"));
        HWND dialog = OpenOptions();
        ASSERT_NE(dialog, nullptr);
        const RECT whole = WindowRectOf(dialog);

        HWND sheet = FindChild(dialog, L"TarvelTabSheet", language.pages[0]);
        ASSERT_NE(sheet, nullptr) << "the General page is not the first shown";
        const RECT page = WindowRectOf(sheet);
        for (const std::wstring& prefix : language.prefixes) {
            SCOPED_TRACE(Narrow(prefix));
            PeriodLine line;
            std::string seen;
            ASSERT_TRUE(FindLine(dialog, prefix, line, seen)) << seen;
            EXPECT_LE(line.prefix.right, line.field.left) << seen;
            EXPECT_FALSE(Overlap(line.prefix, line.arrows)) << seen;
            EXPECT_LE(std::max(line.field.right, line.arrows.right), line.suffix.left) << seen;
            EXPECT_LE(line.suffix.right, page.right) << "the suffix runs off the page: " << seen;
            if (prefix == language.prefixes[0]) fieldLeft[index] = line.field.left;
        }
        // The Default button holds its whole caption and stays clear of OK.
        HWND restore = FindChild(dialog, L"BUTTON", language.defaultButton);
        HWND ok = FindChild(dialog, L"BUTTON", L"&OK");
        ASSERT_NE(restore, nullptr);
        ASSERT_NE(ok, nullptr);
        RECT restoreBox{};
        GetClientRect(restore, &restoreBox);
        EXPECT_GE(restoreBox.right, ButtonTextWidth(language.defaultButton));
        EXPECT_FALSE(Overlap(WindowRectOf(restore), WindowRectOf(ok)));
        EXPECT_LE(WindowRectOf(ok).right, whole.right);

        for (size_t n = 0; n < language.pages.size(); ++n) {
            ASSERT_TRUE(ShowPage(dialog, language.pages[n])) << Narrow(language.pages[n]);
            Sleep(300);
            test::Screenshot(
                "options-" + std::string(language.name) + "-page" + std::to_string(n + 1), &whole);
        }
        Xdo("key Escape");
        ASSERT_TRUE(Closes(dialog));
        ASSERT_NO_FATAL_FAILURE(Stop());
        ++index;
    }
    EXPECT_GT(fieldLeft[1], fieldLeft[0] + 30) << "the longer prefix does not push its field right";
}

// The Short breaks page in the shipped English and German files: its switch and
// lines as the user sees them; a click on the sound switch and a typed interval,
// then Enter, land in the settings file beside the length left as it was.
TEST_F(OptionsOnDesktop, TheShortBreaksPageSavesWhatTheUserChanges) {
    const struct {
        const char* name;
        std::string language;
        std::wstring dialogCaption, page, breaks, sound;
        std::string interval;
    } languages[] = {
        {"en", "English - 1033", L"Option", L"Short breaks", L"Take short breaks to rest the eyes.",
         L"Play a sound when a short break is over.", "35"},
        {"de", "German - 1031", L"Optionen", L"Augen",
         L"Kurzpausen machen, um die Augen zu entspannen.",
         L"Einen Ton abspielen, wenn eine Kurzpause vorbei ist.", "45"},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.name);
        ASSERT_NO_FATAL_FAILURE(
            Start("WorkPeriod=30\r\nMicroBreaks=1\r\nMicroInterval=20\r\nMicroLength=25\r\n"
                  "MicroSound=0\r\nLanguage=" +
                  language.language + "\r\n"));
        dialogCaption = language.dialogCaption;
        HWND dialog = OpenOptions();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(ShowPage(dialog, language.page)) << Narrow(language.page);
        HWND breaks = FindChild(dialog, L"BUTTON", language.breaks);
        HWND sound = FindChild(dialog, L"BUTTON", language.sound);
        ASSERT_NE(breaks, nullptr);
        ASSERT_NE(sound, nullptr);
        EXPECT_TRUE(IsWindowVisible(breaks) && IsWindowVisible(sound));
        EXPECT_EQ(SendMessageW(breaks, BM_GETCHECK, 0, 0), BST_CHECKED);
        // Unchecked as the file says, so a checked box after the click is the click's.
        ASSERT_EQ(SendMessageW(sound, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_TRUE(IsWindowEnabled(sound));
        Sleep(300);
        const RECT whole = WindowRectOf(dialog);
        test::Screenshot("options-short-breaks-" + std::string(language.name), &whole);

        ClickCentre(sound);
        ASSERT_TRUE(test::WaitUntil(
            [&] { return SendMessageW(sound, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 5000));
        ASSERT_NO_FATAL_FAILURE(TypeIntoTopField(dialog, language.interval));
        Xdo("key Return");
        ASSERT_TRUE(Closes(dialog)) << "Enter does not close the dialog";
        const std::string text = test::ReadFileBytes(SettingsPath());
        EXPECT_NE(text.find("\r\nMicroBreaks=1\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\r\nMicroInterval=" + language.interval + "\r\n"), std::string::npos)
            << text;
        EXPECT_NE(text.find("\r\nMicroLength=25\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\r\nMicroSound=1\r\n"), std::string::npos) << text;

        ASSERT_NO_FATAL_FAILURE(Stop());
    }
}

// The Working hours page in the shipped English and German files, as the user
// sees it; a click on the hours' switch frees the days and times, the start time
// is typed into its fields, and OK writes both to the settings file.
TEST_F(OptionsOnDesktop, TheWorkingDayPageSavesTheHoursTheUserTypes) {
    const struct {
        const char* name;
        std::string language;
        std::wstring dialogCaption, page, hours, monday;
        std::string hour, minute;
    } languages[] = {
        {"en", "English - 1033", L"Option", L"Working hours",
         L"Remind me only during my working hours:", L"Mon", "07", "30"},
        {"de", "German - 1031", L"Optionen", L"Arbeitszeit",
         L"Nur während meiner Arbeitszeit erinnern:", L"Mo", "09", "45"},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.name);
        ASSERT_NO_FATAL_FAILURE(
            Start("WorkPeriod=30\r\nWorkHours=0\r\nWorkDays=31\r\n"
                  "WorkStart=08:00\r\nWorkEnd=18:00\r\nLanguage=" +
                  language.language + "\r\n"));
        dialogCaption = language.dialogCaption;
        HWND dialog = OpenOptions();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(ShowPage(dialog, language.page)) << Narrow(language.page);
        HWND hours = FindChild(dialog, L"BUTTON", language.hours);
        HWND monday = FindChild(dialog, L"BUTTON", language.monday);
        ASSERT_NE(hours, nullptr);
        ASSERT_NE(monday, nullptr);
        std::vector<HWND> times;
        for (const Child& c : Children(dialog))
            if (c.visible && IsClass(c, L"SysDateTimePick32")) times.push_back(c.hwnd);
        ASSERT_EQ(times.size(), 2u) << "the page shows no start and end times";
        std::sort(times.begin(), times.end(),
                  [](HWND a, HWND b) { return WindowRectOf(a).left < WindowRectOf(b).left; });
        HWND start = times[0];
        // Off as the file says: the days and times are greyed until the click.
        ASSERT_EQ(SendMessageW(hours, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_FALSE(IsWindowEnabled(monday));
        EXPECT_FALSE(IsWindowEnabled(start));
        Sleep(300);
        const RECT whole = WindowRectOf(dialog);
        test::Screenshot("options-working-day-" + std::string(language.name), &whole);

        ClickCentre(hours);
        ASSERT_TRUE(test::WaitUntil(
            [&] { return SendMessageW(hours, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 5000));
        ASSERT_TRUE(test::WaitUntil([&] { return IsWindowEnabled(start) != FALSE; }, 5000));
        EXPECT_TRUE(IsWindowEnabled(monday));
        // The hours at the field's left, the minutes just before its arrows.
        const RECT box = WindowRectOf(start);
        const int middle = (box.top + box.bottom) / 2;
        ClickAt(box.left + 6, middle);
        Xdo("type " + language.hour);
        HWND arrows = FindWindowExW(start, nullptr, L"msctls_updown32", nullptr);
        ASSERT_NE(arrows, nullptr);
        ClickAt(WindowRectOf(arrows).left - 6, middle);
        Xdo("type " + language.minute);
        // The picker's time cannot be read from another process (its message carries a
        // pointer): the settings file tells what the typing set. The keys arrive in order,
        // so Enter comes after the digits.
        const std::string typed = language.hour + ":" + language.minute;
        Xdo("key Return");
        ASSERT_TRUE(Closes(dialog)) << "Enter does not close the dialog";
        const std::string text = test::ReadFileBytes(SettingsPath());
        EXPECT_NE(text.find("\r\nWorkHours=1\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\r\nWorkStart=" + typed + "\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\r\nWorkEnd=18:00\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\r\nWorkDays=31\r\n"), std::string::npos) << text;

        ASSERT_NO_FATAL_FAILURE(Stop());
    }
}

// The shipped German and Japanese files: the balloon a click on the icon shows and
// the dialog's first page, in their words (the screenshots show whether Japanese
// has glyphs rather than boxes).
TEST_F(OptionsOnDesktop, BalloonAndDialogInGermanAndJapanese) {
    const struct {
        const char* name;
        std::string language;
        std::wstring dialogCaption, timeLeft, firstPage, checkBox;
    } languages[] = {
        {"german", "German - 1031", L"Optionen", L" verbleibend", L"Allgemein",
         L"Automatisch nach Aktualisierungen suchen."},
        {"japanese", "Japanese - 1041", L"\u30AA\u30D7\u30B7\u30E7\u30F3",
         L" \u5F8C\u306B\u4F11\u61A9", L"\u5168\u822C",
         L"\u66F4\u65B0\u3092\u81EA\u52D5\u7684\u306B\u78BA\u8A8D\u3059\u308B"},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.name);
        ASSERT_NO_FATAL_FAILURE(Start("WorkPeriod=30\r\nLanguage=" + language.language + "\r\n"));

        std::wstring balloon;
        for (int attempt = 0; attempt < 3 && balloon.empty(); ++attempt) {
            Xdo("mousemove " + At(kIconX, kIconY));
            Xdo("mousemove " + At(kIconX + 1, kIconY));
            Sleep(200);
            Xdo("click 1");
            // Away from the icon, so its hint goes and the balloon is what shows.
            Xdo("mousemove 400 300");
            test::WaitUntil(
                [&] {
                    const std::wstring shown = test::VisibleTooltip();
                    if (shown.find(language.timeLeft) != std::wstring::npos &&
                        shown.rfind(L"Tarvel - ", 0) != 0)
                        balloon = shown;
                    return !balloon.empty();
                },
                8000);
        }
        ASSERT_FALSE(balloon.empty()) << "no balloon with \"" << Narrow(language.timeLeft) << "\"";
        Sleep(500);
        const RECT corner{524, 468, 1024, 768};
        test::Screenshot("balloon-" + std::string(language.name), &corner);
        Sleep(2000);

        dialogCaption = language.dialogCaption;
        HWND dialog = OpenOptions();
        ASSERT_NE(dialog, nullptr);
        EXPECT_NE(FindChild(dialog, L"TarvelTabSheet", language.firstPage), nullptr);
        EXPECT_NE(FindChild(dialog, L"BUTTON", language.checkBox), nullptr);
        Sleep(300);
        const RECT whole = WindowRectOf(dialog);
        test::Screenshot("options-" + std::string(language.name), &whole);
        Xdo("key Escape");
        ASSERT_TRUE(Closes(dialog));
        ASSERT_NO_FATAL_FAILURE(Stop());
    }
}

// A machine's policy of one minute beats the file's 50: the rest comes after a
// minute and the dialog shows the field disabled. Once the policy goes and Group
// Policy says so, the next work period is the user's 50 minutes again; a policy
// announced during work (a language) is taken at once.
TEST_F(OptionsOnDesktop, AMachinePolicyFixesTheWorkPeriodUntilItGoes) {
    MachinePolicy policy;
    policy.Put(L"WorkPeriod", 1);
    ASSERT_NO_FATAL_FAILURE(Start("WorkPeriod=50\r\nRestPeriod=1\r\nAlertMethod=9\r\n"));
    const int left = HintedSecondsLeft();
    EXPECT_GT(left, 0) << "no time in the tray hint";
    EXPECT_LE(left, 60) << "the file's period counts";

    HWND dialog = OpenOptions();
    ASSERT_NE(dialog, nullptr) << "the dialog did not open";
    std::vector<HWND> fields;
    for (const Child& c : Children(dialog))
        if (c.visible && IsClass(c, L"Edit")) fields.push_back(c.hwnd);
    std::sort(fields.begin(), fields.end(),
              [](HWND a, HWND b) { return WindowRectOf(a).top < WindowRectOf(b).top; });
    ASSERT_GE(fields.size(), 2u) << "no period fields on the General page";
    EXPECT_EQ(WindowTextOf(fields[0]), L"1");
    EXPECT_FALSE(IsWindowEnabled(fields[0])) << "the fixed work period can be typed into";
    EXPECT_TRUE(IsWindowEnabled(fields[1])) << "the free rest period is disabled";
    // The page says who fixed it.
    const HWND note =
        FindChild(dialog, L"TarvelLabel", L"Greyed settings are set by your organisation.");
    EXPECT_TRUE(note && IsWindowVisible(note)) << "no note on the General page";
    test::Screenshot("options-policy-fixed");
    Xdo("key Escape");
    ASSERT_TRUE(Closes(dialog));

    const std::wstring rest = L"Tarvel - Have a rest!";
    ASSERT_EQ(test::HoverTrayHint(rest, 90000), rest) << "no rest after the policy's minute";
    const ULONGLONG rested = GetTickCount64();
    ASSERT_TRUE(test::PointerLeavesTray());
    ASSERT_NO_FATAL_FAILURE(policy.Remove(L"WorkPeriod"));
    MachinePolicy::Announce();
    // The rest of a minute runs out; the next movement starts work.
    Sleep(static_cast<DWORD>(65000 - std::min<ULONGLONG>(65000, GetTickCount64() - rested)));
    Xdo("mousemove 300 300");
    int after = -1;
    EXPECT_TRUE(test::WaitUntil([&] { return (after = HintedSecondsLeft()) > 60; }, 15000));
    EXPECT_GT(after, 48 * 60) << "the user's 50 minutes did not come back";
    EXPECT_LE(after, 50 * 60);

    // During work a policy takes effect as it is announced: the hint speaks German.
    const auto hint = [&] {
        HintedSecondsLeft();
        return test::VisibleTooltip();
    };
    EXPECT_NE(hint().find(L" left"), std::wstring::npos);
    policy.Put(L"Language", L"German - 1031");
    MachinePolicy::Announce();
    std::wstring german;
    EXPECT_TRUE(test::WaitUntil(
        [&] { return (german = hint()).find(L" verbleibend") != std::wstring::npos; }, 15000))
        << Narrow(german);
    ASSERT_NO_FATAL_FAILURE(policy.Remove(L"Language"));
    MachinePolicy::Announce();
    std::wstring english;
    EXPECT_TRUE(test::WaitUntil(
        [&] { return (english = hint()).find(L" left") != std::wstring::npos; }, 15000))
        << Narrow(english);
    ASSERT_NO_FATAL_FAILURE(Stop());
    // The file keeps the user's own values.
    const std::string text = test::ReadFileBytes(SettingsPath());
    EXPECT_NE(text.find("WorkPeriod=50\r\n"), std::string::npos) << text;
}

}  // namespace
