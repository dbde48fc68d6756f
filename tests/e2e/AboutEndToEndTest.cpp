// The real Tarvel.exe's About dialog in Wine's virtual desktop, opened from the
// tray menu: the version it shows, the link's look under the pointer, the
// addresses its two links hand to the user's browser and mail program (stand-ins
// registered for the test), and a second About command while it is open. And the
// menu's Help: the guide of the chosen language handed to the help viewer.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "BuildConfig.h"
#include "base/Text.h"
#include "foundation/FileSystem.h"
#include "foundation/Locations.h"
#include "foundation/Paths.h"
#include "tests/support/DesktopTest.h"
#include "tests/support/TestSupport.h"

namespace {

using test::CentreOf;
using test::Narrow;
using test::WindowRectOf;
using test::WindowTextOf;
using test::Xdo;

constexpr wchar_t kAboutCaption[] = L"About Tarvel 3";

std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// Pixels of pure blue in the screen area (the link's text and underline).
int BluePixels(const RECT& area) {
    const std::string crop = std::to_string(area.right - area.left) + "x" +
                             std::to_string(area.bottom - area.top) + "+" +
                             std::to_string(area.left) + "+" + std::to_string(area.top);
    const test::UnixResult r =
        test::RunUnixChecked("import -window root -crop " + crop +
                                 " png:- | convert png:- -alpha off -fill black +opaque '#0000FF'"
                                 " -format '%[fx:round(mean.b*w*h)]' info:",
                             true);
    return r.Ok() ? std::atoi(r.output.c_str()) : -1;
}

// A program registered for one kind of address or file in the test prefix (the
// shell's open command of that class), standing in for the user's browser, mail
// program or help viewer: a copy of ArgsRecorder in a folder of its
// own, which writes the command line it was given to args.txt. The previous
// registration comes back afterwards.
class StandInHandler {
public:
    explicit StandInHandler(const std::wstring& fileClass)
        : key_(L"Software\\Classes\\" + fileClass + L"\\shell\\open\\command") {
        const std::wstring recorder = ExtractFilePath(GetExeFileName()) + L"ArgsRecorder.exe";
        CopyFileW(recorder.c_str(), (dir_ / L"ArgsRecorder.exe").c_str(), FALSE);
        // The system's classes: Wine 8's shell does not see a per-user registration.
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            return;
        UniqueHKey owned(key);
        wchar_t old[1024] = L"";
        DWORD size = sizeof old;
        hadOld_ = RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(old),
                                   &size) == ERROR_SUCCESS;
        old_ = old;
        const std::wstring command = L"\"" + dir_.Path() + L"ArgsRecorder.exe\" \"%1\"";
        registered_ =
            RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                           static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) ==
            ERROR_SUCCESS;
    }
    ~StandInHandler() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_.c_str(), 0, KEY_SET_VALUE, &key) !=
            ERROR_SUCCESS)
            return;
        UniqueHKey owned(key);
        if (hadOld_)
            RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(old_.c_str()),
                           static_cast<DWORD>((old_.size() + 1) * sizeof(wchar_t)));
        else
            RegDeleteValueW(key, nullptr);
    }
    StandInHandler(const StandInHandler&) = delete;
    StandInHandler& operator=(const StandInHandler&) = delete;

    bool Registered() const { return registered_; }
    // What the program was given, one command line a line.
    std::string Recorded() const { return test::ReadFileBytes(dir_ / L"args.txt"); }

private:
    test::TempDir dir_;
    std::wstring key_;
    std::wstring old_;
    bool hadOld_ = false;
    bool registered_ = false;
};

class AboutOnDesktop : public test::TarvelDesktopTest {
protected:
    void SetUp() override {
        TarvelDesktopTest::SetUp();
        Xdo("mousemove 400 300");
    }
    void Start(const std::string& more = "") {
        Launch("[Settings]\r\nAutoRun=0\r\nAutoUpdate=0\r\nWorkPeriod=30\r\n" + more);
    }
    std::vector<HWND> AboutDialogs() const {
        std::vector<HWND> shown;
        for (HWND w : test::FindTopWindows(L"", kAboutCaption, tarvel.id))
            if (IsWindowVisible(w)) shown.push_back(w);
        return shown;
    }
    // The menu's rows: Pause, -, Statistics, Help, About, -, Option, Update, -, Exit.
    void ChooseMenuItem(size_t row) const {
        HWND menu = test::OpenTrayMenu(tarvel.id);
        ASSERT_NE(menu, nullptr) << "a right click on the icon opens no menu";
        const POINT at = test::MenuRowCentre(menu, "i-iii-ii-i", row);
        Xdo("mousemove " + At(at.x, at.y));
        Sleep(300);
        Xdo("click 1");
    }
    void ChooseHelp() const { ChooseMenuItem(3); }
    void ChooseAbout() const { ChooseMenuItem(4); }
    void Hover(const POINT& p) const {
        Xdo("mousemove " + At(p.x, p.y));
        Xdo("mousemove " + At(p.x + 1, p.y));
    }
};

TEST_F(AboutOnDesktop, ShowsTheVersionAndItsLinksReachTheBrowserAndMailProgram) {
    StandInHandler browser(L"https"), mail(L"mailto");
    ASSERT_TRUE(browser.Registered());
    ASSERT_TRUE(mail.Registered());
    ASSERT_NO_FATAL_FAILURE(Start());

    ASSERT_NO_FATAL_FAILURE(ChooseAbout());
    HWND dialog = nullptr;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            const auto shown = AboutDialogs();
            dialog = shown.empty() ? nullptr : shown[0];
            return dialog != nullptr;
        },
        10000))
        << "About in the tray menu opens no About window";

    HWND version = nullptr;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            return (version = test::FindChild(dialog, L"", L"Version: ", test::TextMatch::Prefix));
        },
        5000));
    EXPECT_EQ(WindowTextOf(version), L"Version: " + AnsiToWide(TARVEL_VERSION_TEXT));

    // The link: blue and underlined, plain while the pointer is on it, and the same
    // as before once the pointer has left.
    HWND link = test::FindChild(dialog, L"", L"Visit Tarvel homepage.", test::TextMatch::Prefix);
    ASSERT_NE(link, nullptr);
    const RECT linkArea = WindowRectOf(link);
    test::PumpFor(300);
    const std::string plainLook = test::ScreenPicture(linkArea);
    EXPECT_GT(BluePixels(linkArea), 20) << "the link is not blue";
    const RECT dialogArea = WindowRectOf(dialog);
    test::Screenshot("about-link", &dialogArea);

    Hover(CentreOf(linkArea));
    EXPECT_TRUE(test::WaitUntil([&] { return BluePixels(linkArea) == 0; }, 5000))
        << "the link stays blue under the pointer";
    EXPECT_NE(test::ScreenPicture(linkArea), plainLook);
    test::Screenshot("about-link-hover", &dialogArea);

    Hover({dialogArea.left + 20, dialogArea.bottom - 20});
    EXPECT_TRUE(test::WaitUntil([&] { return test::ScreenPicture(linkArea) == plainLook; }, 5000))
        << "the link does not come back to its look when the pointer leaves";

    // Each link goes to its own program.
    struct Case {
        const char* what;
        POINT where;
        const StandInHandler& handler;
        const std::wstring& address;
    };
    // The contact picture sits just above the link, as wide as the link's middle.
    const Case cases[] = {
        {"link", CentreOf(linkArea), browser, HomePageUrl},
        {"picture", {CentreOf(linkArea).x, linkArea.top - 17}, mail, ContactMailLink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ClickAt(c.where);
        const std::string expected = "\"" + Narrow(c.address) + "\"";
        EXPECT_TRUE(test::WaitUntil(
            [&] { return c.handler.Recorded().find(expected) != std::string::npos; }, 15000))
            << "recorded: " << c.handler.Recorded();
    }
    EXPECT_EQ(browser.Recorded().find("mailto:"), std::string::npos) << browser.Recorded();
    EXPECT_EQ(mail.Recorded().find("http"), std::string::npos) << mail.Recorded();
    EXPECT_TRUE(IsWindowVisible(dialog));
}

TEST_F(AboutOnDesktop, SecondAboutCommandBringsTheOpenOneToTheFront) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(ChooseAbout());
    ASSERT_TRUE(test::WaitUntil([&] { return AboutDialogs().size() == 1; }, 10000));
    HWND dialog = AboutDialogs()[0];

    // Something else comes to the front: a window of the test's own.
    UniqueHWnd other(CreateWindowExW(0, L"STATIC", L"Another program",
                                     WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, nullptr,
                                     nullptr, nullptr, nullptr));
    ASSERT_TRUE(other);
    SetForegroundWindow(other.get());
    test::PumpUntil([&] { return GetForegroundWindow() == other.get(); }, 5000);
    ASSERT_NE(GetForegroundWindow(), dialog);

    ASSERT_NO_FATAL_FAILURE(ChooseAbout());
    EXPECT_TRUE(test::PumpUntil([&] { return GetForegroundWindow() == dialog; }, 10000))
        << "the open About window does not come to the front";
    // The command has been handled: it brought the open one forward instead.
    EXPECT_EQ(AboutDialogs(), std::vector<HWND>{dialog}) << "a second About window opened";

    // Closing it leaves the program running, ready to open it afresh.
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return AboutDialogs().empty(); }, 10000));
    EXPECT_TRUE(tarvel.Running());
    ASSERT_NO_FATAL_FAILURE(ChooseAbout());
    EXPECT_TRUE(test::WaitUntil([&] { return AboutDialogs().size() == 1; }, 10000));
}

// Help in the tray menu hands the chosen language's guide to the shell, which
// starts the program registered for ".chm" files (a stand-in here: Wine's viewer
// needs Gecko); a language without a guide of its own has the English one, and
// an installation without the guide says so.
TEST_F(AboutOnDesktop, HelpOpensTheGuideOfTheChosenLanguage) {
    StandInHandler viewer(L"chm.file");
    ASSERT_TRUE(viewer.Registered());
    struct Case {
        const char* what;
        std::string settings;
        const wchar_t* guide;  // nullptr: no guide installed
    };
    const Case cases[] = {
        {"English", "Language=English - 1033\r\n", L"Help\\1033\\Help.chm"},
        {"German", "Language=German - 1031\r\n", L"Help\\1031\\Help.chm"},
        {"Japanese, the English guide", "Language=Japanese - 1041\r\n", L"Help\\1041\\Help.chm"},
        {"no guide installed", "Language=English - 1033\r\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.guide) test::RemoveTree(dir / L"Help");
        ASSERT_NO_FATAL_FAILURE(Start(c.settings));
        const std::string before = viewer.Recorded();
        ASSERT_NO_FATAL_FAILURE(ChooseHelp());
        if (c.guide) {
            const std::string expected = "\"" + Narrow(dir / c.guide) + "\"";
            EXPECT_TRUE(
                test::WaitUntil([&] { return viewer.Recorded().size() > before.size(); }, 15000))
                << "Help started no help viewer";
            EXPECT_NE(viewer.Recorded().substr(before.size()).find(expected), std::string::npos)
                << "expected " << expected
                << ", recorded: " << viewer.Recorded().substr(before.size());
        } else {
            HWND box = test::WaitForMessageBox(tarvel.id, 10000);
            EXPECT_NE(box, nullptr) << "no error box";
            if (box) {
                const test::MessageBoxContents shown = test::ReadMessageBox(box);
                EXPECT_EQ(shown.caption, L"Error");
                EXPECT_EQ(shown.text, L"Help file missing!");
                EXPECT_EQ(shown.icon, test::BoxIcon::Error);
                const RECT area = WindowRectOf(box);
                test::Screenshot("help-missing", &area);
                PostMessageW(box, WM_COMMAND, IDOK, 0);
            }
            test::PumpFor(1000);
            EXPECT_EQ(viewer.Recorded(), before);
        }
        tarvel.Kill();
    }
}

}  // namespace
