// The alert at the end of a work period: music and screen savers, kept going
// through the rest.
#include "foundation/FileSystem.h"
#include "foundation/Identity.h"
#include "foundation/Paths.h"
#include "tests/reminder/MainFormFixture.h"

#include <atomic>
#include <set>
#include <thread>

namespace {

class AlertTest : public MainFormTest {
protected:
    void Music(const std::wstring& name, const std::string& bytes) {
        test::WriteFileBytes(dir / (L"Music\\" + name), bytes);
    }
    std::wstring Playing() const { return ExtractFileName(form->MediaPlayer.OpenedFile()); }
};

TEST_F(AlertTest, SelectedPieceOrARandomOneWhenItIsMissing) {
    Music(L"tone.wav", test::WavTone(3));
    WriteSettings("WorkPeriod=0\r\nAlertMethod=1\r\nPlayMethod=0\r\nMusicFile=tone.wav\r\n");
    Start();
    Tick();
    EXPECT_EQ(Playing(), L"tone.wav");
    EXPECT_EQ(form->MediaPlayer.Mode(), MediaMode::Playing);

    for (const char* music : {"MusicFile=gone.wav", "MusicFile="}) {
        form.reset();
        WriteSettings(std::string("WorkPeriod=0\r\nAlertMethod=1\r\nPlayMethod=0\r\n") + music +
                      "\r\n");
        Start();
        Tick();
        EXPECT_EQ(Playing(), L"tone.wav") << music;
    }
}

TEST_F(AlertTest, RandomPieceComesFromTheWholeFolder) {
    Music(L"a.wav", test::WavTone(2));
    Music(L"b.wav", test::WavTone(2));
    WriteSettings("WorkPeriod=0\r\nAlertMethod=1\r\nPlayMethod=1\r\nMusicFile=a.wav\r\n");
    std::set<std::wstring> picked;
    Start();
    for (int i = 0; i < 40 && picked.size() < 2; ++i) {
        form->ActionPlayMusicExecute();
        picked.insert(Playing());
    }
    EXPECT_EQ(picked, (std::set<std::wstring>{L"a.wav", L"b.wav"}));
}

// The form plays what its alert choice answers: the random pick decides.
TEST_F(AlertTest, ThePickOfTheAlertChoiceIsThePiecePlayed) {
    Music(L"a.wav", test::WavTone(2));
    Music(L"b.wav", test::WavTone(2));
    WriteSettings("WorkPeriod=0\r\nAlertMethod=1\r\nPlayMethod=1\r\n");
    for (const size_t index : {size_t{0}, size_t{1}}) {
        form.reset();
        Start();
        AlertChoice::Disk disk = AlertChoice::Disk::System();
        disk.filesIn = [](const std::wstring&) { return StringList{L"a.wav", L"b.wav"}; };
        form->Alerts = AlertChoice(disk, [index](size_t count) {
            EXPECT_EQ(count, 2u);
            return index;
        });
        Tick();
        EXPECT_EQ(Playing(), index == 0 ? L"a.wav" : L"b.wav") << index;
        EXPECT_EQ(form->MediaPlayer.Mode(), MediaMode::Playing) << index;
    }
}

TEST_F(AlertTest, EmptyFolderPlaysNothingAndSaysNothing) {
    WriteSettings("WorkPeriod=0\r\nRestPeriod=1\r\nAlertMethod=1\r\n");
    Start();
    Tick(3);
    EXPECT_FALSE(form->MediaPlayer.IsOpen());
    EXPECT_NE(form->MediaPlayer.Mode(), MediaMode::Stopped);
    EXPECT_FALSE(form->TrayIcon.LastBalloon().shown);
    EXPECT_TRUE(form->RestTimer.Enabled());
    EXPECT_FALSE(form->Cycle.RestFinished());
}

TEST_F(AlertTest, MissingFolderShowsTheBalloonOnce) {
    test::RemoveTree(dir / L"Music");
    WriteSettings("WorkPeriod=0\r\nRestPeriod=1\r\nAlertMethod=1\r\n");
    Start();
    Tick();
    const auto& b = form->TrayIcon.LastBalloon();
    EXPECT_EQ(b.title, L"Tarvel");
    EXPECT_EQ(b.text, L"Music file(s) missing!");
    EXPECT_EQ(b.icon, TrayIcon::BalloonIcon::Error);
    EXPECT_EQ(b.timeoutSeconds, 10u);
    EXPECT_TRUE(form->RestTimer.Enabled());
}

TEST_F(AlertTest, UnplayablePieceEndsTheRestAtOnce) {
    for (int method : {1, 2}) {
        form.reset();
        monitor.clear();
        Music(L"broken.wav", "this is not a sound");
        WriteSettings(
            "WorkPeriod=0\r\nRestPeriod=5\r\nPlayMethod=0\r\nMusicFile=broken.wav\r\n"
            "AlertMethod=" +
            std::to_string(method) + "\r\n");
        Start();
        Tick();
        EXPECT_TRUE(form->Cycle.RestFinished()) << method;
        EXPECT_FALSE(form->RestTimer.Enabled());
        EXPECT_FALSE(form->MediaPlayer.IsOpen());
        EXPECT_EQ(monitor.size(), method == 2 ? 1u : 0u);
        EXPECT_TRUE(boxes.Boxes().empty());
        // The activity that wakes the monitor starts the next work period.
        form->MouseHookMouseMove();
        EXPECT_TRUE(form->WorkTimer.Enabled());
    }
}

TEST_F(AlertTest, RestTickStartsTheNextPieceWhenOneEnds) {
    Music(L"short.wav", test::WavTone(0.3));
    WriteSettings(
        "WorkPeriod=0\r\nRestPeriod=1\r\nAlertMethod=1\r\nPlayMethod=0\r\n"
        "MusicFile=short.wav\r\n");
    Start();
    Tick();
    ASSERT_TRUE(form->MediaPlayer.IsOpen());
    ASSERT_TRUE(
        test::PumpUntil([&] { return form->MediaPlayer.Mode() == MediaMode::Stopped; }, 10000));
    Tick();
    EXPECT_EQ(form->MediaPlayer.Mode(), MediaMode::Playing);
    // After the rest the piece plays out and is not followed by another.
    Tick(60);
    ASSERT_TRUE(form->Cycle.RestFinished());
    ASSERT_TRUE(
        test::PumpUntil([&] { return form->MediaPlayer.Mode() == MediaMode::Stopped; }, 10000));
    Tick(2);
    EXPECT_EQ(form->MediaPlayer.Mode(), MediaMode::Stopped);
    form->MouseHookMouseMove();
    EXPECT_FALSE(form->MediaPlayer.IsOpen());
}

TEST_F(AlertTest, TheAlertStopsTheOptionsDialogsPreview) {
    Music(L"tone.wav", test::WavTone(3));
    WriteSettings("WorkPeriod=0\r\nAlertMethod=1\r\nMusicFile=tone.wav\r\nPlayMethod=0\r\n");
    Start();
    MediaPlayer preview(nullptr, L"MPPreview");
    preview.SetFileName(dir / L"Music\\tone.wav");
    bool dialogShown = false;
    form->ShowOptionDialog = [&] {
        dialogShown = true;
        preview.Open();
        preview.Play();
        EXPECT_EQ(preview.Mode(), MediaMode::Playing) << "the preview never played";
        form->OptionDialogPlayer = &preview;
        Tick();  // the rest starts while the dialog is open
        EXPECT_FALSE(preview.IsOpen());
        EXPECT_TRUE(form->MediaPlayer.IsOpen());
        form->OptionDialogPlayer = nullptr;
    };
    form->ActionOption.Execute();
    EXPECT_TRUE(dialogShown) << "the options dialog never opened";
}

// Stand-in screen savers in the system's screen-saver folder; each start is logged.
class ScreenSaverAlert : public AlertTest {
protected:
    void SetUp() override {
        AlertTest::SetUp();
        log = dir / L"savers.log";
        SetEnvironmentVariableW(L"TARVEL_FAKESAVER_LOG", log.c_str());
        const std::wstring fake = ExtractFilePath(GetExeFileName()) + L"FakeSaver.exe";
        for (const wchar_t* name : {L"TarvelFakeA.scr", L"TarvelFakeB.scr"}) {
            savers.push_back(GetScreenSaverDir() + name);
            CopyFileW(fake.c_str(), savers.back().c_str(), FALSE);
        }
    }
    void TearDown() override {
        StopCloser();
        SetEnvironmentVariableW(L"TARVEL_FAKESAVER_MUTEX", nullptr);
        for (HWND w : test::FindTopWindows(L"FakeSaver", L"")) PostMessageW(w, WM_CLOSE, 0, 0);
        test::WaitUntil([] { return test::FindTopWindows(L"FakeSaver", L"").empty(); }, 5000);
        for (const auto& s : savers) DeleteFileW(s.c_str());
        SetEnvironmentVariableW(L"TARVEL_FAKESAVER_LOG", nullptr);
        AlertTest::TearDown();
    }
    // Ends every stand-in screen saver that shows up. Given the form's mouse hook, as
    // a user would: the pointer moves (and the hook sees it) first.
    void CloseSaversAsTheyAppear(const MouseHook* userSeenBy = nullptr) {
        closer = std::thread([this, userSeenBy] {
            while (!stop) {
                for (HWND w : test::FindTopWindows(L"FakeSaver", L"")) {
                    if (userSeenBy) {
                        const uint64_t seen = userSeenBy->EventsSeen();
                        test::Xdo("mousemove_relative -- 3 0");
                        test::WaitUntil([&] { return userSeenBy->EventsSeen() != seen; }, 5000);
                    }
                    PostMessageW(w, WM_CLOSE, 0, 0);
                }
                Sleep(30);
            }
        });
    }
    void StopCloser() {
        stop = true;
        if (closer.joinable()) closer.join();
    }
    std::vector<std::string> Starts() const {
        std::vector<std::string> lines;
        std::string text = test::ReadFileBytes(log), line;
        for (char c : text) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else if (c != '\r') {
                line += c;
            }
        }
        return lines;
    }

    std::wstring log;
    std::vector<std::wstring> savers;
    std::thread closer;
    std::atomic<bool> stop{false};
};

TEST_F(ScreenSaverAlert, SelectedSaverRunsAgainEachTickWhileTheRestLasts) {
    WriteSettings("WorkPeriod=0\r\nRestPeriod=0\r\nAlertMethod=3\r\nSSMethod=0\r\nScreenSaver=" +
                  test::Narrow(savers[1]) + "\r\n");
    Start();
    CloseSaversAsTheyAppear(&form->MouseHook);
    Tick();  // the rest starts and waits for the screen saver
    EXPECT_TRUE(form->ScreenSaverEnded);
    EXPECT_EQ(Starts(), (std::vector<std::string>{"TarvelFakeB.scr /S"}));
    form->Cycle.SetRestLeftForTests(2);
    Tick();
    EXPECT_EQ(Starts().size(), 2u);
    Tick();
    EXPECT_EQ(Starts().size(), 3u);
    Tick();  // the rest is over: no more screen savers
    Tick(3);
    EXPECT_TRUE(form->Cycle.RestFinished());
    EXPECT_EQ(Starts().size(), 3u);
}

TEST_F(ScreenSaverAlert, OneThatEndsByItselfIsNotStartedAgain) {
    // A screen saver already holds the screen: every new one ends at once, with no
    // key or mouse activity.
    UniqueHandle running(CreateMutexW(nullptr, TRUE, identity::ScreenSaverMutex));
    SetEnvironmentVariableW(L"TARVEL_FAKESAVER_MUTEX", identity::ScreenSaverMutex);
    WriteSettings(
        "WorkPeriod=0\r\nRestPeriod=1\r\nAlertMethod=3\r\nScreenSaver=TarvelFakeA.scr\r\n");
    Start();
    Tick();
    EXPECT_FALSE(form->ScreenSaverEnded);
    Tick(25);
    EXPECT_EQ(Starts().size(), 1u);
    EXPECT_TRUE(form->RestTimer.Enabled());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ScreenSaverAlert, BareOrMissingSelectionsAreResolved) {
    struct Case {
        std::string setting;
        std::set<std::string> allowed;
    };
    const Case cases[] = {
        {"ScreenSaver=TarvelFakeA.scr\r\nSSMethod=0", {"TarvelFakeA.scr /S"}},
        {"ScreenSaver=Q:\\nowhere\\gone.scr\r\nSSMethod=0",
         {"TarvelFakeA.scr /S", "TarvelFakeB.scr /S"}},
        {"ScreenSaver=TarvelFakeA.scr\r\nSSMethod=1", {"TarvelFakeA.scr /S", "TarvelFakeB.scr /S"}},
    };
    CloseSaversAsTheyAppear();
    for (const auto& c : cases) {
        form.reset();
        DeleteFileW(log.c_str());
        WriteSettings("WorkPeriod=0\r\nRestPeriod=0\r\nAlertMethod=3\r\n" + c.setting + "\r\n");
        Start();
        Tick();
        auto starts = Starts();
        ASSERT_EQ(starts.size(), 1u) << c.setting;
        EXPECT_TRUE(c.allowed.count(starts[0])) << c.setting << " ran " << starts[0];
    }
}

// A per-user installation's own screen saver, beside Tarvel.exe, is one to pick
// from, and a setting with its full path runs it.
TEST_F(ScreenSaverAlert, TheInstallationsOwnScreenSaverIsPickedAndRun) {
    for (const auto& s : savers) DeleteFileW(s.c_str());
    const std::wstring own = dir / L"TarvelFakeOwn.scr";
    ASSERT_TRUE(CopyFileW((ExtractFilePath(GetExeFileName()) + L"FakeSaver.exe").c_str(),
                          own.c_str(), FALSE));
    CloseSaversAsTheyAppear();
    for (const std::string& setting :
         {std::string("SSMethod=1"), "SSMethod=0\r\nScreenSaver=" + test::Narrow(own)}) {
        form.reset();
        DeleteFileW(log.c_str());
        WriteSettings("WorkPeriod=0\r\nRestPeriod=0\r\nAlertMethod=3\r\n" + setting + "\r\n");
        Start();
        Tick();
        EXPECT_EQ(Starts(), std::vector<std::string>{"TarvelFakeOwn.scr /S"}) << setting;
    }
}

TEST_F(ScreenSaverAlert, NoScreenSaverAtAllStartsNothing) {
    for (const auto& s : savers) DeleteFileW(s.c_str());
    WriteSettings("WorkPeriod=0\r\nRestPeriod=1\r\nAlertMethod=3\r\nScreenSaver=\r\n");
    Start();
    Tick(3);
    EXPECT_FALSE(form->ScreenSaverEnded);
    EXPECT_TRUE(Starts().empty());
    test::PumpFor(300);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(test::FindTopWindows(L"CabinetWClass", L"").empty());
}

TEST_F(ScreenSaverAlert, F4DuringTheScreenSaverStartsWorkAndLeavesItRunning) {
    WriteSettings(
        "WorkPeriod=0\r\nRestPeriod=5\r\nAlertMethod=3\r\nScreenSaver=TarvelFakeA.scr\r\n");
    Start();
    HWND formWindow = form->Handle();
    std::atomic<bool> sawWork{false};
    std::thread user([&] {
        test::WaitUntil([] { return !test::FindTopWindows(L"FakeSaver", L"").empty(); }, 10000);
        WriteSettings("WorkPeriod=5\r\nRestPeriod=5\r\nAlertMethod=3\r\n");
        PostMessageW(formWindow, WM_HOTKEY, 0, 0);
        Sleep(500);
        // The screen saver is still up after F4; the user ends it now.
        sawWork = !test::FindTopWindows(L"FakeSaver", L"").empty();
        for (HWND w : test::FindTopWindows(L"FakeSaver", L"")) PostMessageW(w, WM_CLOSE, 0, 0);
    });
    Tick();
    user.join();
    EXPECT_TRUE(sawWork);
    EXPECT_TRUE(form->WorkTimer.Enabled());
    EXPECT_FALSE(form->RestTimer.Enabled());
    Tick(3);
    EXPECT_EQ(Starts().size(), 1u);
}

TEST_F(ScreenSaverAlert, NoSecondScreenSaverWhileOneRuns) {
    WriteSettings(
        "WorkPeriod=0\r\nRestPeriod=9\r\nAlertMethod=3\r\nScreenSaver=TarvelFakeA.scr\r\n");
    Start();
    std::atomic<int> reentered{0};
    std::thread user([&] {
        test::WaitUntil([] { return !test::FindTopWindows(L"FakeSaver", L"").empty(); }, 10000);
        // Rest ticks and a second alert arrive while the screen saver runs.
        now += 3000;
        test::WaitUntil([&] { return reentered >= 3; }, 10000);
        for (HWND w : test::FindTopWindows(L"FakeSaver", L"")) PostMessageW(w, WM_CLOSE, 0, 0);
    });
    form->RestTimer.SetOnTimer([&] {
        ++reentered;
        form->ActionPlayScreenSaver.Execute();
        form->RestTimerTimer();
    });
    Tick();
    user.join();
    EXPECT_GE(reentered, 3);
    EXPECT_EQ(Starts().size(), 1u);
}

}  // namespace
