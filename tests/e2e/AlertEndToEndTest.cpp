// The real Tarvel.exe alerting in Wine's virtual desktop: music heard through
// PulseAudio, and our own screen saver seen on the screen, as a user would.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "foundation/Paths.h"
#include "tests/support/DesktopTest.h"
#include "tests/support/TestSupport.h"

namespace {

using test::Contains;
using test::ProcessOf;
using test::SaverClass;
using test::SaverFileName;
using test::SaverProcesses;
using test::SinkInputs;
using test::Xdo;

HWND SaverWindow(DWORD notOfProcess) {
    for (HWND w : test::FindTopWindows(SaverClass, L"")) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid != notOfProcess && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// The saver's calm greens and blues; Wine's grey taskbar and the desktop are not.
bool IsCalmColour(COLORREF c) {
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    return r < g && r <= b && r + g + b > 150;
}

// Points all over the screen, the taskbar along the bottom edge among them.
std::vector<POINT> ScreenPoints() {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    std::vector<POINT> points;
    for (int row = 0; row <= 4; ++row)
        for (int column = 0; column <= 4; ++column)
            points.push_back({5 + (w - 10) * column / 4, 5 + (h - 10) * row / 4});
    return points;
}

std::string OffColours(const std::vector<POINT>& points) {
    std::string text;
    HDC screen = GetDC(nullptr);
    for (POINT p : points) {
        const COLORREF c = GetPixel(screen, p.x, p.y);
        if (!IsCalmColour(c))
            text +=
                " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")=" + std::to_string(c);
    }
    ReleaseDC(nullptr, screen);
    return text;
}

class AlertOnDesktop : public test::TarvelDesktopTest {
protected:
    void SetUp() override {
        TarvelDesktopTest::SetUp();
        test::EmptyMusicFolder(dir);
        // The pointer rests in the middle, as it would when the work period ends.
        Xdo("mousemove 512 384");
    }
    void TearDown() override {
        tarvel.Kill();
        for (DWORD pid : SaverProcesses()) test::KillProcess(pid);
        if (!saverCopy.empty()) DeleteFileW(saverCopy.c_str());
        TarvelDesktopTest::TearDown();
    }
    // A work period of 0 ends at the first tick: the rest starts about a second
    // after Tarvel does.
    void WriteSettings(const std::string& keys) {
        test::WriteFileBytes(
            SettingsPath(), "[Settings]\r\nAutoRun=0\r\nAutoUpdate=0\r\nCanInterrupt=0\r\n" + keys);
    }
    void Start(HANDLE job = nullptr) {
        tarvel = test::StartProcess(dir / L"Tarvel.exe", L"", job);
        ASSERT_TRUE(tarvel.handle);
        app = test::WaitForTarvelWindow(tarvel.id);
        ASSERT_NE(app, nullptr);
    }

    HWND app = nullptr;
    std::wstring saverCopy;
};

TEST_F(AlertOnDesktop, MusicPlaysPieceAfterPieceAndTheFirstMovementAfterTheRestStopsIt) {
    ASSERT_EQ(test::RunUnix("pactl list short sink-inputs").exitCode, 0) << "no PulseAudio here";
    ASSERT_TRUE(SinkInputs().empty());
    test::WriteFileBytes(dir / L"Music\\short.wav", test::WavTone(1.5));
    // The selected piece is missing at first, so the only file there plays instead.
    const std::string settings =
        "RestPeriod=1\r\nAlertMethod=1\r\nPlayMethod=0\r\nMusicFile=long.wav\r\n";
    WriteSettings("WorkPeriod=0\r\n" + settings);
    ASSERT_NO_FATAL_FAILURE(Start());

    std::string piece;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            auto now = SinkInputs();
            if (!now.empty()) piece = now.front();
            return !now.empty();
        },
        20000))
        << "no sound when the rest starts";
    const ULONGLONG restStarted = GetTickCount64();

    // The short piece ends and is played again while the rest lasts.
    for (int restart = 1; restart <= 2; ++restart) {
        SCOPED_TRACE(restart);
        ASSERT_TRUE(test::WaitUntil([&] { return !Contains(SinkInputs(), piece); }, 15000))
            << "piece " << piece << " never ends";
        std::string next;
        EXPECT_TRUE(test::WaitUntil(
            [&] {
                auto now = SinkInputs();
                if (!now.empty()) next = now.front();
                return !now.empty();
            },
            5000))
            << "the piece is not played again";
        ASSERT_FALSE(next.empty());
        EXPECT_NE(next, piece);
        piece = next;
    }

    // Now the selected piece is there, longer than what is left of the rest: it
    // plays on past the rest's end, so only the activity can stop it.
    test::WriteFileBytes(dir / L"long.wav", test::WavTone(120));
    ASSERT_TRUE(MoveFileW((dir / L"long.wav").c_str(), (dir / L"Music\\long.wav").c_str()));
    std::string longPiece;
    ULONGLONG since = 0;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            auto now = SinkInputs();
            if (now.size() != 1 || now.front() != longPiece) {
                longPiece = now.size() == 1 ? now.front() : "";
                since = GetTickCount64();
            }
            // Longer than any short piece lasts.
            return !longPiece.empty() && GetTickCount64() - since > 5000;
        },
        30000))
        << "the selected piece does not play";

    // Movement during the rest changes nothing.
    Xdo("mousemove 300 200");
    // The next work period is long enough that no new rest begins while we look.
    WriteSettings("WorkPeriod=30\r\n" + settings);

    // The rest of one minute is over on its 61st tick.
    test::WaitUntil([&] { return GetTickCount64() - restStarted > 63000; }, 70000);
    ASSERT_TRUE(Contains(SinkInputs(), longPiece))
        << "the selected piece no longer plays as the rest ends";
    ASSERT_TRUE(tarvel.Running());

    // Moved repeatedly: a Tarvel slowed down may not have counted the rest out yet.
    int moves = 0;
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            Xdo(++moves % 2 ? "mousemove 600 400" : "mousemove 400 300");
            return test::WaitUntil([] { return SinkInputs().empty(); }, 2000);
        },
        30000))
        << "music still plays after the rest";
    EXPECT_TRUE(tarvel.Running());
}

TEST_F(AlertOnDesktop, ScreenSaverCoversTheScreenComesBackAndTheCloseMessageEndsTarvel) {
    saverCopy = GetScreenSaverDir() + SaverFileName;
    ASSERT_TRUE(CopyFileW((test::DistDir() + SaverFileName).c_str(), saverCopy.c_str(), FALSE))
        << test::Narrow(saverCopy);
    WriteSettings("WorkPeriod=0\r\nRestPeriod=1\r\nAlertMethod=3\r\nSSMethod=0\r\nScreenSaver=" +
                  test::Narrow(saverCopy) + "\r\n");
    ASSERT_NO_FATAL_FAILURE(Start());

    HWND saver = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] { return (saver = SaverWindow(0)) != nullptr; }, 20000))
        << "no screen saver when the rest starts";
    const DWORD firstSaver = ProcessOf(saver);
    EXPECT_NE(firstSaver, tarvel.id);

    RECT rect{};
    GetWindowRect(saver, &rect);
    EXPECT_TRUE(rect.left <= 0 && rect.top <= 0 && rect.right >= 1024 && rect.bottom >= 768)
        << rect.left << "," << rect.top << " - " << rect.right << "," << rect.bottom;
    EXPECT_TRUE(GetWindowLongPtrW(saver, GWL_EXSTYLE) & WS_EX_TOPMOST);
    std::string off;
    EXPECT_TRUE(test::WaitUntil([&] { return (off = OffColours(ScreenPoints())).empty(); }, 15000))
        << "not covered by the screen saver at" << off;
    test::Screenshot("alert-screensaver");

    // A key press ends it, as soon as it holds the keyboard.
    ASSERT_TRUE(test::WaitUntil([&] { return test::HasKeyboard(saver); }, 20000));
    UniqueHandle first(OpenProcess(SYNCHRONIZE, FALSE, firstSaver));
    ASSERT_TRUE(first);
    Xdo("key a");
    ASSERT_EQ(WaitForSingleObject(first.get(), 15000), WAIT_OBJECT_0) << "a key did not end it";

    // The rest goes on, and so does the screen saver.
    HWND again = nullptr;
    EXPECT_TRUE(test::WaitUntil([&] { return (again = SaverWindow(firstSaver)) != nullptr; }, 5000))
        << "the screen saver does not come back";
    ASSERT_TRUE(tarvel.Running());

    // Closed as Windows closes programs when the session ends, while the saver runs.
    DWORD_PTR answer = 99;
    ASSERT_TRUE(SendMessageTimeoutW(app, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 15000, &answer));
    EXPECT_EQ(answer, 0u);
    ASSERT_TRUE(tarvel.WaitForExit(15000)) << "Tarvel goes on running";
    EXPECT_EQ(tarvel.ExitCode(), 0u);

    // Written out in full: keys the test never wrote are there.
    const std::string text = test::ReadFileBytes(SettingsPath());
    const std::vector<std::string> keys = {"[Settings]\r\n",
                                           "\r\nAlertMethod=3\r\n",
                                           "\r\nLanguage=",
                                           "\r\nSSMethod=0\r\n",
                                           "\r\nScreenSaver=" + test::Narrow(saverCopy) + "\r\n",
                                           "\r\nWorkPeriod=0\r\n"};
    for (const std::string& key : keys)
        EXPECT_NE(text.find(key), std::string::npos) << key << " in\n" << text;
}

TEST_F(AlertOnDesktop, AScreenSaverAlreadyRunningIsNotStartedAgainAndAgain) {
    saverCopy = GetScreenSaverDir() + SaverFileName;
    ASSERT_TRUE(CopyFileW((test::DistDir() + SaverFileName).c_str(), saverCopy.c_str(), FALSE));
    // The user made it the system's screen saver and walked away: it already runs,
    // and a second one ends at once.
    test::Process system = test::StartProcess(saverCopy, L"/S");
    ASSERT_TRUE(test::WaitUntil([&] { return SaverWindow(0) != nullptr; }, 20000));
    WriteSettings("WorkPeriod=0\r\nRestPeriod=1\r\nAlertMethod=3\r\nSSMethod=0\r\nScreenSaver=" +
                  test::Narrow(saverCopy) + "\r\n");
    // Tarvel in a job of its own: the programs it starts join it, and the job counts
    // every one, also one that ends too soon for any look at the process list.
    UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    ASSERT_TRUE(job);
    ASSERT_NO_FATAL_FAILURE(Start(job.get()));

    const auto started = [&] {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION jobInfo{};
        if (!QueryInformationJobObject(job.get(), JobObjectBasicAccountingInformation, &jobInfo,
                                       sizeof jobInfo, nullptr)) {
            ADD_FAILURE() << "could not observe: no job accounting (" << GetLastError() << ")";
            return 0ul;
        }
        return static_cast<unsigned long>(jobInfo.TotalProcesses);
    };
    // Tarvel, and one start at the rest's beginning, which ends at once beside the
    // running one: the rest began, and the job sees what Tarvel starts.
    ASSERT_TRUE(test::WaitUntil([&] { return started() >= 2; }, 20000))
        << "no screen saver started";
    EXPECT_EQ(started(), 2u) << "programs started, Tarvel included";
    // None more during the next 11 s of the rest.
    EXPECT_FALSE(test::WaitUntil([&] { return started() > 2; }, 11000))
        << started() << " programs started during 11 s of rest, Tarvel included";
    EXPECT_TRUE(system.Running());
    ASSERT_TRUE(tarvel.Running());
    PostMessageW(app, WM_CLOSE, 0, 0);
    EXPECT_TRUE(tarvel.WaitForExit(15000));
    system.Kill();
}

}  // namespace
