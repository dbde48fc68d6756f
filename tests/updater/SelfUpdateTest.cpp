// The entry's helpers: the silent switch, the hand-off to the Updater's own new
// file in a temporary installation folder, and the leftovers of earlier runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Errors.h"
#include "foundation/FileSystem.h"
#include "foundation/Identity.h"
#include "tests/support/TestSupport.h"
#include "updater/SelfUpdate.h"

namespace {

struct SilentCase {
    const wchar_t* commandLine;
    bool silent;
};

class SilentRunTest : public ::testing::TestWithParam<SilentCase> {};

TEST_P(SilentRunTest, OnlyTheFirstParameterCounts) {
    EXPECT_EQ(IsSilentRun(GetParam().commandLine), GetParam().silent)
        << test::Narrow(GetParam().commandLine);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SilentRunTest,
    ::testing::Values(SilentCase{L"\"C:\\Tarvel\\Updater.exe\" /silent", true},
                      SilentCase{L"\"C:\\Tarvel\\Updater.exe\" /SILENT", true},
                      SilentCase{L"\"C:\\Tarvel\\Updater.exe\" /Silent more", true},
                      SilentCase{L"\"C:\\Tarvel\\Updater.exe\"", false},
                      SilentCase{L"\"C:\\Tarvel\\Updater.exe\" -silent", false},
                      SilentCase{L"\"C:\\Tarvel\\Updater.exe\" x /silent", false},
                      SilentCase{L"\"C:\\with /silent\\Updater.exe\"", false}));

std::wstring StandInPath() {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    return ExtractFilePath(exe) + L"FakeTarvel.exe";
}

UniqueFile Open(const std::wstring& path, DWORD access, DWORD share) {
    return UniqueFile(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr));
}

// The bytes, read as the program loader reads: sharing deletion too, as a file
// held for renaming requires.
std::string Bytes(const std::wstring& path) {
    UniqueFile file = Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    while (file && ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got)
        bytes.append(chunk, got);
    return bytes;
}

// The Installer's hold on a checked download: readers only.
UniqueFile HoldAsChecked(const std::wstring& path) {
    return Open(path, GENERIC_READ, FILE_SHARE_READ);
}

// An installation folder with an awkward name, its Updater running (a stand-in
// that waits for its close message) and the checked next one beside it.
class HandOffTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = base / L"Tarvel a & b 100% \u00fc\u00e9\u0436\\";
        test::CreateFolders(folder);
        old = test::ReadFileBytes(StandInPath());
        next = old + "next";
        test::WriteFileBytes(folder + L"Updater.exe", old);
        test::WriteFileBytes(folder + L"Updater.exe.tmp", next);
    }
    void TearDown() override {
        if (running.handle) {
            running.Kill();
            running.WaitForExit(10000);
        }
    }
    void StartOld() {
        running = test::StartProcess(folder + L"Updater.exe", L"answer");
        ASSERT_TRUE(running.handle);
    }
    // As it was before the hand-off, and no Updater.exe.old.
    void ExpectUntouched() {
        EXPECT_EQ(Bytes(folder + L"Updater.exe"), old);
        EXPECT_FALSE(test::PathExists(folder + L"Updater.exe.old"));
    }
    // Another program's try to change a file: true when it could.
    static bool CanBeWritten(const std::wstring& path) {
        return static_cast<bool>(
            Open(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
    }
    static bool CanBeMoved(const std::wstring& from, const std::wstring& to) {
        return MoveFileExW(from.c_str(), to.c_str(), 0) && MoveFileExW(to.c_str(), from.c_str(), 0);
    }

    test::TempDir base;
    std::wstring folder;
    std::string old, next;
    test::Process running;
};

TEST_F(HandOffTest, TheRunningUpdaterStepsAsideAndTheHeldFileIsStartedInItsPlace) {
    const std::wstring current = folder + L"Updater.exe";
    // Before the hold the same tries go through: they are real tries.
    ASSERT_TRUE(CanBeWritten(current + L".tmp"));
    ASSERT_TRUE(CanBeMoved(current + L".tmp", current + L".away"));
    ASSERT_TRUE(CanBeMoved(folder, base / L"moved"));
    ASSERT_NO_FATAL_FAILURE(StartOld());
    UpdaterHandOff handOff = UpdaterHandOff::Place(folder, HoldAsChecked(current + L".tmp"));
    ASSERT_TRUE(handOff);
    EXPECT_EQ(Bytes(current), next);
    EXPECT_EQ(Bytes(folder + L"Updater.exe.old"), old);
    EXPECT_FALSE(test::PathExists(current + L".tmp"));
    // Until it is started nobody may write, rename or delete it, nor move its folder.
    EXPECT_FALSE(CanBeWritten(current));
    EXPECT_FALSE(CanBeMoved(current, current + L".away"));
    EXPECT_FALSE(DeleteFileW(current.c_str()));
    EXPECT_FALSE(CanBeMoved(folder, base / L"moved"));
    EXPECT_EQ(Bytes(current), next);

    handOff.Start();
    EXPECT_FALSE(handOff);
    // The stand-in makes its record and then writes it: wait for the line.
    ASSERT_TRUE(test::WaitUntil([&] { return !Bytes(folder + L"started.txt").empty(); }, 30000));
    // Started as by hand: shown normally, no parameters (the stand-in records
    // only a start without any).
    EXPECT_EQ(Bytes(folder + L"started.txt"), "show=1\n");

    // The old Updater's file stays while its program still runs, and goes after.
    RemoveOldUpdater(folder);
    EXPECT_TRUE(test::PathExists(folder + L"Updater.exe.old"));
    running.Kill();
    ASSERT_TRUE(running.WaitForExit(10000));
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            RemoveOldUpdater(folder);
            return !test::PathExists(folder + L"Updater.exe.old");
        },
        10000));
}

// The held file and its folder cannot change, but a folder above them can be
// moved where the system allows it (Wine does; Windows refuses while a file below
// is open) and another tree put in its place: the start then finds another file
// under the name and refuses to start it.
TEST_F(HandOffTest, AStartRefusesAnotherFileUnderTheNewUpdatersName) {
    const std::wstring above = base / L"above\\", nested = above + L"Tarvel\\";
    test::CreateFolders(nested);
    test::WriteFileBytes(nested + L"Updater.exe", old);
    test::WriteFileBytes(nested + L"Updater.exe.tmp", next);
    UpdaterHandOff handOff =
        UpdaterHandOff::Place(nested, HoldAsChecked(nested + L"Updater.exe.tmp"));
    ASSERT_TRUE(handOff);
    if (!MoveFileExW((base / L"above").c_str(), (base / L"above.away").c_str(), 0))
        GTEST_SKIP() << "this system keeps the folders above an open file in place";
    test::CreateFolders(nested);
    test::WriteFileBytes(nested + L"Updater.exe", old);
    EXPECT_THROW(handOff.Start(), TarvelError);
    EXPECT_FALSE(test::PathExists(nested + L"started.txt"));
    // The held one, where it went, was never started either.
    EXPECT_FALSE(test::PathExists(base / L"above.away\\Tarvel\\started.txt"));
}

// A step of the hand-off that fails, or someone who comes between two steps:
// the running Updater stays as it was, and the Updater says so.
struct HandOffFailure {
    const char* name;
    // Done before the hand-off; returns what must stay held meanwhile.
    UniqueFile (*before)(const std::wstring& folder);
    // Done at the named step; true when it went through (it was a real try).
    const wchar_t* step;
    bool (*between)(const std::wstring& folder, UniqueFile& kept);
};

UniqueFile Nothing(const std::wstring&) { return {}; }
bool NoStep(const std::wstring&, UniqueFile&) { return true; }

const HandOffFailure kFailures[] = {
    // The running Updater's file is open somewhere without leave to rename it.
    {"OldUpdaterCannotStepAside",
     [](const std::wstring& folder) {
         return Open(folder + L"Updater.exe", GENERIC_READ, FILE_SHARE_READ);
     },
     L"", NoStep},
    // An earlier hand-off's Updater still runs (its file cannot be deleted).
    {"EarlierOldUpdaterStillThere",
     [](const std::wstring& folder) {
         test::WriteFileBytes(folder + L"Updater.exe.old", "earlier");
         return Open(folder + L"Updater.exe.old", GENERIC_READ, FILE_SHARE_READ);
     },
     L"", NoStep},
    // In the instant the hold changes hands the download is renamed away and
    // another file put under its name.
    {"DownloadSwappedWhileTheHoldChangesHands", Nothing, L"bridge",
     [](const std::wstring& folder, UniqueFile&) {
         const std::wstring temporary = folder + L"Updater.exe.tmp";
         if (!MoveFileExW(temporary.c_str(), (temporary + L".away").c_str(), 0)) return false;
         test::WriteFileBytes(temporary, "attacker");
         return true;
     }},
    // ... or opened for deleting, to rename it later.
    {"DownloadOpenedForDeletingWhileTheHoldChangesHands", Nothing, L"bridge",
     [](const std::wstring& folder, UniqueFile& kept) {
         kept = Open(folder + L"Updater.exe.tmp", DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE);
         return static_cast<bool>(kept);
     }},
    // The name is taken between the old file's rename and the new one's.
    {"NameTakenBetweenTheRenames", Nothing, L"old renamed",
     [](const std::wstring& folder, UniqueFile&) {
         test::WriteFileBytes(folder + L"Updater.exe", "attacker");
         return Bytes(folder + L"Updater.exe") == "attacker";
     }},
};

class HandOffFailureTest : public HandOffTest,
                           public ::testing::WithParamInterface<HandOffFailure> {};

TEST_P(HandOffFailureTest, LeavesTheRunningUpdaterInPlaceAndRaises) {
    ASSERT_NO_FATAL_FAILURE(StartOld());
    UniqueFile blocker = GetParam().before(folder);
    UniqueFile kept;
    bool reached = false, wentThrough = false;
    const auto between = [&](const wchar_t* step) {
        if (std::wstring(step) != GetParam().step) return;
        reached = true;
        wentThrough = GetParam().between(folder, kept);
    };
    EXPECT_THROW(UpdaterHandOff::Place(folder, HoldAsChecked(folder + L"Updater.exe.tmp"), between),
                 TarvelError);
    if (*GetParam().step) {
        ASSERT_TRUE(reached) << "the step was never reached";
        ASSERT_TRUE(wentThrough) << "the interference did not happen";
    }
    EXPECT_EQ(Bytes(folder + L"Updater.exe"), old);
    if (std::string(GetParam().name) != "EarlierOldUpdaterStillThere") {
        EXPECT_FALSE(test::PathExists(folder + L"Updater.exe.old"));
    }
    EXPECT_FALSE(test::PathExists(folder + L"started.txt"));
}

INSTANTIATE_TEST_SUITE_P(Cases, HandOffFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// The same folder with nobody in the way: the hand-off goes through, so the
// failures above come from the interference alone.
TEST_F(HandOffTest, WithNobodyInTheWayEveryStepIsPassed) {
    ASSERT_NO_FATAL_FAILURE(StartOld());
    std::vector<std::wstring> steps;
    UpdaterHandOff handOff =
        UpdaterHandOff::Place(folder, HoldAsChecked(folder + L"Updater.exe.tmp"),
                              [&](const wchar_t* step) { steps.push_back(step); });
    EXPECT_TRUE(handOff);
    EXPECT_EQ(steps, (std::vector<std::wstring>{L"bridge", L"old renamed"}));
    EXPECT_EQ(Bytes(folder + L"Updater.exe"), next);
}

TEST(UpdaterProgram, ASecondInstanceEndsAtOnceWithoutATrace) {
#ifndef UPDATER_PROGRAM
    GTEST_SKIP() << "this build has no Updater.exe (no trust checks to link)";
#else
    test::TempDir dir;
    ASSERT_TRUE(CopyFileW((test::DistDir() + L"Updater.exe").c_str(),
                          (dir / L"Updater.exe").c_str(), FALSE));
    UniqueHandle first(CreateMutexW(nullptr, TRUE, identity::UpdaterMutex));
    ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    test::Process second = test::StartProcess(dir / L"Updater.exe");
    ASSERT_TRUE(second.WaitForExit(30000));
    EXPECT_EQ(second.ExitCode(), 0u);
    // Only the program itself is there: no settings, no catalogue.
    WIN32_FIND_DATAW found{};
    int files = 0;
    UniqueFind search(FindFirstFileW((dir / L"*").c_str(), &found));
    if (search) {
        do {
            if (found.cFileName[0] != L'.') ++files;
        } while (FindNextFileW(search.get(), &found));
    }
    EXPECT_EQ(files, 1);
#endif
}

}  // namespace

namespace {

// What an interrupted run leaves, in a small installation whose last catalogue
// names one file of each kind; Music\ also holds the user's own ".tmp" file.
struct LeftoverCase {
    const wchar_t* file;
    bool removed;  // at the next run
};

const LeftoverCase kLeftovers[] = {
    {L"Updater.exe.tmp", true},
    {L"Updater.exe.old", true},
    {L"Tarvel.exe.tmp", true},
    {L"Tarvel.scr.tmp", true},
    {L"Language\\Deutsch - 1031.ini.tmp", true},
    {L"Music\\Rain.mp3.tmp", true},
    {L"Music\\Info\\Rain.dat.tmp", true},
    {L"Help\\English\\Help.chm.tmp", true},
    {L"Music\\Mine.mp3.tmp", false},
    {L"Music\\Rain.mp3", false},
    {L"Language\\Other.ini.tmp", false},
    {L"Tarvel.exe.old", false},
    // The catalogue's "..\\Mine.mp3" is no name the Updater writes under.
    {L"Mine.mp3.tmp", false},
};

TEST(LeftoverTemporaries, RemovesExactlyTheNamesTheUpdaterWrites) {
    test::TempDir dir;
    const std::wstring app = dir / L"";
    const InstallationLayout layout{app,
                                    app + L"Language\\",
                                    app + L"Music\\",
                                    app + L"Music\\Info\\",
                                    app + L"Help\\",
                                    app + L"Screen\\"};
    test::CreateFolders(app + L"Music\\Info");
    test::CreateFolders(app + L"Language");
    test::CreateFolders(app + L"Help\\English");
    test::WriteFileBytes(
        app + L"Update.ini",
        "[Updater]\r\nFileName=Updater.exe\r\n[Tarvel]\r\nFileName=Tarvel.exe\r\n"
        "[Installation]\r\nTarvel.scr=10\r\n[Language]\r\nDeutsch - 1031.ini=10\r\n"
        "[Music]\r\nRain.mp3=10\r\n..\\Mine.mp3=10\r\n[MusicInfo]\r\nRain.dat=10\r\n"
        "[Help]\r\nEnglish=10\r\n");
    for (const LeftoverCase& c : kLeftovers) test::WriteFileBytes(app + c.file, "left");

    RemoveLeftoverTemporaries(layout);

    for (const LeftoverCase& c : kLeftovers)
        EXPECT_EQ(test::PathExists(app + c.file), !c.removed) << test::Narrow(c.file);
}

}  // namespace
