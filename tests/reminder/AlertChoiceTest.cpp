// Which alert, music piece and screen saver a rest runs, against a disk and a
// random pick the test makes up.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "reminder/AlertChoice.h"

namespace {

const std::wstring MusicDir = L"M:\\Tarvel\\Music\\";
const std::wstring UserMusicDir = L"U:\\Roaming\\Tarvel\\Music\\";
const std::wstring SaverDir = L"C:\\Windows\\System32\\";

// The disk as a table answers it, and every count the random pick was asked for.
struct FakeDisk {
    std::set<std::wstring> files;
    std::set<std::wstring> folders;
    StringList musicFolders{MusicDir};
    StringList music;      // the music folder's names
    StringList userMusic;  // the user's music folder's names
    StringList savers;     // every screen saver listed, as paths
    size_t pickAnswer = 0;
    std::vector<size_t> picksAsked;

    AlertChoice Choice() {
        AlertChoice::Disk disk{
            .musicFolders = [this] { return musicFolders; },
            .screenSaverFolder = [] { return SaverDir; },
            .fileExists = [this](const std::wstring& path) { return files.count(path) > 0; },
            .folderExists = [this](const std::wstring& path) { return folders.count(path) > 0; },
            .filesIn =
                [this](const std::wstring& folder) {
                    EXPECT_TRUE(folder == MusicDir || folder == UserMusicDir) << folder;
                    return folder == MusicDir ? music : userMusic;
                },
            .screenSavers = [this] { return savers; }};
        return AlertChoice(disk, [this](size_t count) {
            picksAsked.push_back(count);
            return pickAnswer;
        });
    }
};

TEST(AlertChoice, EachMethodHasItsSteps) {
    using Steps = AlertChoice::Steps;
    const struct {
        int method;
        Steps steps;
    } cases[] = {
        {AlertMethods::MonitorOff, {.monitorOff = true}},
        {AlertMethods::Music, {.music = true}},
        {AlertMethods::MusicAndMonitorOff, {.music = true, .monitorOff = true}},
        {AlertMethods::ScreenSaver, {.screenSaver = true}},
        // A settings file may say anything: an unknown method alerts with nothing.
        {-1, {}},
        {4, {}},
        {9, {}},
    };
    for (const auto& c : cases) {
        const Steps steps = AlertChoice::StepsFor(c.method);
        EXPECT_EQ(steps.music, c.steps.music) << c.method;
        EXPECT_EQ(steps.monitorOff, c.steps.monitorOff) << c.method;
        EXPECT_EQ(steps.screenSaver, c.steps.screenSaver) << c.method;
    }
}

enum class Folder { Missing, Empty, ThreePieces };

TEST(AlertChoice, MusicIsTheSelectedPieceOrARandomOne) {
    const struct {
        const char* name;
        int playMethod;
        const wchar_t* musicFile;
        bool selectedThere;
        Folder folder;
        size_t pick;
        std::wstring file;
        bool folderMissing;
        bool picked;  // the random pick was asked, for the folder's three pieces
        // clang-format off
    } cases[] = {
        {"selected and there", PlayMethods::Selected, L"tone.wav", true, Folder::ThreePieces, 2,
         MusicDir + L"tone.wav", false, false},
        {"unknown method means selected", 7, L"tone.wav", true, Folder::ThreePieces, 2,
         MusicDir + L"tone.wav", false, false},
        {"selected, gone", PlayMethods::Selected, L"gone.wav", false, Folder::ThreePieces, 1,
         MusicDir + L"b.wav", false, true},
        {"selected, gone, last", PlayMethods::Selected, L"gone.wav", false, Folder::ThreePieces, 2,
         MusicDir + L"c.wav", false, true},
        {"none selected", PlayMethods::Selected, L"", false, Folder::ThreePieces, 0,
         MusicDir + L"a.wav", false, true},
        {"selected, gone, empty folder", PlayMethods::Selected, L"gone.wav", false, Folder::Empty, 0,
         L"", false, false},
        {"selected, gone, no folder", PlayMethods::Selected, L"gone.wav", false, Folder::Missing, 0,
         L"", true, false},
        {"random over a selected one", PlayMethods::Random, L"tone.wav", true, Folder::ThreePieces, 2,
         MusicDir + L"c.wav", false, true},
        {"random, first", PlayMethods::Random, L"tone.wav", true, Folder::ThreePieces, 0,
         MusicDir + L"a.wav", false, true},
        {"random, empty folder", PlayMethods::Random, L"tone.wav", false, Folder::Empty, 0, L"",
         false, false},
        {"random, no folder", PlayMethods::Random, L"tone.wav", false, Folder::Missing, 0, L"",
         true, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        FakeDisk disk;
        if (c.folder != Folder::Missing) disk.folders.insert(MusicDir);
        if (c.folder == Folder::ThreePieces) disk.music = {L"a.wav", L"b.wav", L"c.wav"};
        if (c.selectedThere) disk.files.insert(MusicDir + c.musicFile);
        disk.pickAnswer = c.pick;
        TTarvelSettings settings;
        settings.PlayMethod = c.playMethod;
        settings.MusicFile = c.musicFile;

        const AlertChoice::Music music = disk.Choice().ChooseMusic(settings);
        EXPECT_EQ(music.file, c.file) << c.name;
        EXPECT_EQ(music.folderMissing, c.folderMissing) << c.name;
        EXPECT_EQ(disk.picksAsked, c.picked ? std::vector<size_t>{3} : std::vector<size_t>{})
            << c.name;
    }
}

// An installation for the whole machine has two music folders: the installation's
// and the user's own, where added music goes.
TEST(AlertChoice, MusicComesFromEveryMusicFolder) {
    const struct {
        const char* name;
        int playMethod;
        const wchar_t* musicFile;
        std::set<std::wstring> files;
        std::set<std::wstring> folders;
        size_t pick;
        std::wstring file;
        bool folderMissing;
        std::vector<size_t> picksAsked;
        // clang-format off
    } cases[] = {
        {"selected in the user's folder", PlayMethods::Selected, L"mine.m3u",
         {UserMusicDir + L"mine.m3u"}, {MusicDir, UserMusicDir}, 0, UserMusicDir + L"mine.m3u",
         false, {}},
        {"selected in both: the installation's", PlayMethods::Selected, L"a.wav",
         {MusicDir + L"a.wav", UserMusicDir + L"a.wav"}, {MusicDir, UserMusicDir}, 0,
         MusicDir + L"a.wav", false, {}},
        // The user's a.wav is the installation's name again: three pieces, not four.
        {"random reaches the user's pieces", PlayMethods::Random, L"", {}, {MusicDir, UserMusicDir},
         2, UserMusicDir + L"mine.m3u", false, {3}},
        {"random, only the user's folder", PlayMethods::Random, L"", {}, {UserMusicDir}, 1,
         UserMusicDir + L"mine.m3u", false, {2}},
        {"random, neither folder", PlayMethods::Random, L"", {}, {}, 0, L"", true, {}},
    };
    // clang-format on
    for (const auto& c : cases) {
        FakeDisk disk;
        disk.musicFolders = {MusicDir, UserMusicDir};
        disk.music = {L"a.wav", L"b.wav"};
        disk.userMusic = {L"a.wav", L"mine.m3u"};
        disk.files = c.files;
        disk.folders = c.folders;
        disk.pickAnswer = c.pick;
        TTarvelSettings settings;
        settings.PlayMethod = c.playMethod;
        settings.MusicFile = c.musicFile;

        const AlertChoice::Music music = disk.Choice().ChooseMusic(settings);
        EXPECT_EQ(music.file, c.file) << c.name;
        EXPECT_EQ(music.folderMissing, c.folderMissing) << c.name;
        EXPECT_EQ(disk.picksAsked, c.picksAsked) << c.name;
    }
}

TEST(AlertChoice, ScreenSaverIsTheSelectedOneOrARandomOne) {
    const StringList listed = {L"M:\\Tarvel\\Tarvel.scr", SaverDir + L"Mystify.scr",
                               SaverDir + L"Bubbles.scr"};
    const struct {
        const char* name;
        int ssMethod;
        const wchar_t* selected;
        std::set<std::wstring> files;
        bool anyListed;
        size_t pick;
        std::wstring saver;
        bool picked;
        // clang-format off
    } cases[] = {
        // A bare name is the system's own, in the screen-saver folder.
        {"bare name there", SSMethods::Selected, L"Mystify.scr", {SaverDir + L"Mystify.scr"}, true, 2,
         SaverDir + L"Mystify.scr", false},
        {"unknown method means selected", 5, L"Mystify.scr", {SaverDir + L"Mystify.scr"}, true, 2,
         SaverDir + L"Mystify.scr", false},
        {"path there", SSMethods::Selected, L"M:\\Tarvel\\Tarvel.scr", {L"M:\\Tarvel\\Tarvel.scr"},
         true, 2, L"M:\\Tarvel\\Tarvel.scr", false},
        // A path is looked for where it says, not in the screen-saver folder.
        {"path gone, its name in the folder", SSMethods::Selected, L"D:\\Old\\Mystify.scr",
         {SaverDir + L"Mystify.scr"}, true, 2, SaverDir + L"Bubbles.scr", true},
        {"bare name gone", SSMethods::Selected, L"Gone.scr", {}, true, 1, SaverDir + L"Mystify.scr",
         true},
        // The folder itself is no screen saver, whatever the disk says of it.
        {"none selected", SSMethods::Selected, L"", {SaverDir}, true, 0, L"M:\\Tarvel\\Tarvel.scr",
         true},
        {"random over a selected one", SSMethods::Random, L"Mystify.scr", {SaverDir + L"Mystify.scr"},
         true, 2, SaverDir + L"Bubbles.scr", true},
        {"random, first", SSMethods::Random, L"Mystify.scr", {SaverDir + L"Mystify.scr"}, true, 0,
         L"M:\\Tarvel\\Tarvel.scr", true},
        {"selected gone, none listed", SSMethods::Selected, L"Gone.scr", {}, false, 0, L"", false},
        {"random, none listed", SSMethods::Random, L"Mystify.scr", {SaverDir + L"Mystify.scr"}, false,
         0, L"", false},
    };
    // clang-format on
    for (const auto& c : cases) {
        FakeDisk disk;
        disk.files = c.files;
        if (c.anyListed) disk.savers = listed;
        disk.pickAnswer = c.pick;
        TTarvelSettings settings;
        settings.SSMethod = c.ssMethod;
        settings.ScreenSaver = c.selected;

        EXPECT_EQ(disk.Choice().ChooseScreenSaver(settings), c.saver) << c.name;
        EXPECT_EQ(disk.picksAsked, c.picked ? std::vector<size_t>{3} : std::vector<size_t>{})
            << c.name;
    }
}

// The system's pick stays below the count and, asked often enough, reaches every index.
TEST(AlertChoice, TheSystemsPickCoversTheWholeRange) {
    const AlertChoice::Pick pick = AlertChoice::SystemPick();
    std::set<size_t> seen;
    for (int i = 0; i < 400 && seen.size() < 3; ++i) {
        const size_t index = pick(3);
        ASSERT_LT(index, 3u);
        seen.insert(index);
    }
    EXPECT_EQ(seen, (std::set<size_t>{0, 1, 2}));
    EXPECT_EQ(pick(1), 0u);
}

}  // namespace
