#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "foundation/FileSystem.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(ListFiles, AppendsFilesOnlyAfterWhatTheListHeld) {
    test::TempDir dir;
    test::WriteFileBytes(dir / L"a.mid", "x");
    test::WriteFileBytes(dir / L"b.m3u", "x");
    test::WriteFileBytes(dir / L"hidden.wav", "x");
    SetFileAttributesW((dir / L"hidden.wav").c_str(),
                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    CreateDirectoryW((dir / L"Info").c_str(), nullptr);
    // A folder with more than the directory bit is still a folder, not music.
    CreateDirectoryW((dir / L"Archive").c_str(), nullptr);
    SetFileAttributesW((dir / L"Archive").c_str(),
                       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);

    StringList list{L"kept"};
    ListFiles(dir.Path(), list, L"*.*");
    ASSERT_EQ(list.front(), L"kept");
    StringList found(list.begin() + 1, list.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (StringList{L"a.mid", L"b.m3u", L"hidden.wav"}));
}

TEST(ListFiles, MissingFolderOrNoMatchAppendsNothing) {
    test::TempDir dir;
    StringList list;
    ListFiles(dir / L"nowhere\\", list, L"*.*");
    ListFiles(dir.Path(), list, L"*.scr");
    EXPECT_TRUE(list.empty());
}

TEST(FileNames, PartsOfAPathAndTheirComparison) {
    const struct {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* folder;
    } cases[] = {
        {L"C:\\Tarvel\\Music\\a.mid", L"a.mid", L"C:\\Tarvel\\Music\\"},
        {L"C:a.mid", L"a.mid", L"C:"},
        {L"Music/a.mid", L"a.mid", L"Music/"},
        {L"a.mid", L"a.mid", L""},
        {L"C:\\Tarvel\\", L"", L"C:\\Tarvel\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFileName(c.path), c.name) << test::Narrow(c.path);
        EXPECT_EQ(ExtractFilePath(c.path), c.folder) << test::Narrow(c.path);
    }
    EXPECT_TRUE(SameText(L"Canon in D.MID", L"canon in d.mid"));
    EXPECT_FALSE(SameText(L"Canon in D.mid", L"Canon in D.mi"));
}

TEST(FileNames, ExistenceTellsFilesFromFolders) {
    test::TempDir dir;
    test::WriteFileBytes(dir / L"a.mid", "x");
    EXPECT_TRUE(FileExists(dir / L"a.mid"));
    EXPECT_FALSE(DirectoryExists(dir / L"a.mid"));
    EXPECT_TRUE(DirectoryExists(dir.Path()));
    EXPECT_FALSE(FileExists(dir.Path()));
    EXPECT_FALSE(FileExists(dir / L"b.mid"));
    EXPECT_FALSE(DirectoryExists(dir / L"b"));
}

}  // namespace
