// The entry's helpers: the silent switch and the self-replacement through
// Update.bat, run for real by Wine's cmd.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

TEST(UpdateBatch, IsPlainAsciiWithCrLfAndNamesNoFolder) {
    const std::string text = UpdateBatchText();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    for (size_t i = 0; i < text.size(); ++i) {
        EXPECT_LT(static_cast<unsigned char>(text[i]), 0x80) << i;
        if (text[i] == '\n') {
            EXPECT_EQ(text[i - 1], '\r') << i;
        }
    }
    EXPECT_EQ(text.find(":\\"), std::string::npos);
}

std::wstring StandInPath() {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    return ExtractFilePath(exe) + L"FakeTarvel.exe";
}

TEST(UpdateBatch, SwapsInTheNewUpdaterFromAnAwkwardFolderOnceTheOldOneLetsGo) {
    test::TempDir base;
    const std::wstring folder = base / L"Tarvel a & b 100% \u00fc\u00e9\u0436\\";
    test::CreateFolders(folder);
    const std::string newUpdater = test::ReadFileBytes(StandInPath()) + "new";
    test::WriteFileBytes(folder + L"Updater.exe", "old");
    test::WriteFileBytes(folder + L"Updater.exe.tmp", newUpdater);
    // The old Updater has not quite ended yet: its file cannot be replaced for a while.
    UniqueFile old(CreateFileW((folder + L"Updater.exe").c_str(), GENERIC_READ, FILE_SHARE_READ,
                               nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(old);
    WriteUpdateBatch(folder);
    ASSERT_NO_THROW(StartUpdateBatch(folder));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(test::ReadFileBytes(folder + L"Updater.exe"), "old");
    old.reset();
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            return test::PathExists(folder + L"started.txt") &&
                   !test::PathExists(folder + L"Update.bat");
        },
        60000));
    EXPECT_EQ(test::ReadFileBytes(folder + L"Updater.exe"), newUpdater);
    EXPECT_FALSE(test::PathExists(folder + L"Updater.exe.tmp"));
    EXPECT_FALSE(test::PathExists(folder + L"Update.bat"));
}

}  // namespace

namespace {

// The working folder is gone: the start fails and says why.
TEST(UpdateBatch, ABatchThatCannotBeStartedRaisesTheSystemsReason) {
    test::TempDir base;
    const std::wstring folder = base / L"gone\\";
    try {
        StartUpdateBatch(folder);
        ADD_FAILURE() << "no error";
    } catch (const TarvelError& e) {
        EXPECT_EQ(e.Message(),
                  SystemErrorMessage(L"Cannot start " + folder + L"Update.bat", ERROR_DIRECTORY));
    }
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
    // Only the program itself is there: no settings, no catalogue, no batch.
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
    bool removed;           // at the next run
    bool removedWithBatch;  // at a run while Update.bat still waits
};

const LeftoverCase kLeftovers[] = {
    {L"Updater.exe.tmp", true, false},
    {L"Tarvel.exe.tmp", true, true},
    {L"Tarvel.scr.tmp", true, true},
    {L"Language\\Deutsch - 1031.ini.tmp", true, true},
    {L"Music\\Rain.mp3.tmp", true, true},
    {L"Music\\Info\\Rain.dat.tmp", true, true},
    {L"Help\\English\\Help.chm.tmp", true, true},
    {L"Music\\Mine.mp3.tmp", false, false},
    {L"Music\\Rain.mp3", false, false},
    {L"Language\\Other.ini.tmp", false, false},
    // The catalogue's "..\\Mine.mp3" is no name the Updater writes under.
    {L"Mine.mp3.tmp", false, false},
};

class LeftoverTemporariesTest : public ::testing::TestWithParam<bool> {};

TEST_P(LeftoverTemporariesTest, RemovesExactlyTheNamesTheUpdaterWrites) {
    const bool batch = GetParam();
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
    if (batch) WriteUpdateBatch(app);
    for (const LeftoverCase& c : kLeftovers) test::WriteFileBytes(app + c.file, "left");

    RemoveLeftoverTemporaries(layout);

    for (const LeftoverCase& c : kLeftovers)
        EXPECT_EQ(test::PathExists(app + c.file), !(batch ? c.removedWithBatch : c.removed))
            << test::Narrow(c.file);
}

INSTANTIATE_TEST_SUITE_P(BatchWaiting, LeftoverTemporariesTest, ::testing::Bool());

}  // namespace
