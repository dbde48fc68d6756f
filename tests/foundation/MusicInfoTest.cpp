#include <gtest/gtest.h>

#include "foundation/MusicInfo.h"
#include "tests/support/AppFolderTest.h"
#include "tests/support/TestSupport.h"

namespace {

using MusicInfo = test::AppFolderTest;

TEST_F(MusicInfo, LinesOfTheLanguageCode) {
    EXPECT_TRUE(LoadMusicInfo(L"abc").empty());
    test::CreateFolders(dir / L"Music\\Info\\");
    test::WriteFileBytes(dir / L"Music\\Info\\MusicInfo-abc.dat",
                         "a.mid=One\r\nb.mid=Two\rc.mid=Th\xe9\nlast=4");
    EXPECT_EQ(LoadMusicInfo(L"abc"),
              (StringList{L"a.mid=One", L"b.mid=Two", L"c.mid=Th\u00e9", L"last=4"}));
    test::WriteFileBytes(dir / L"Music\\Info\\MusicInfo-1031.dat", "x=y\r\n");
    EXPECT_EQ(LoadMusicInfo(L"Deutsch - 1031"), (StringList{L"x=y"}));
}

// Shipped notes are UTF-16; a translator's own file may be UTF-8 or in the ANSI
// code page. The byte-order mark is no part of the first line.
TEST_F(MusicInfo, InEveryEncoding) {
    const struct {
        const char* encoding;
        std::string bytes;
        StringList lines;
    } cases[] = {
        {"UTF-16LE",
         std::string("\xFF\xFE"
                     "a\0=\0\x85\x96\r\0\n\0\x04\x30\n\0",
                     16),
         {L"a=\u9685", L"\u3004"}},
        {"UTF-8",
         "\xEF\xBB\xBF"
         "a=\xD0\x94\xD0\xB0\rb=\xE2\x82\xAC",
         {L"a=\u0414\u0430", L"b=\u20AC"}},
        {"ANSI", "a=Th\xe9\r\n\xFF\xFE", {L"a=Th\u00e9", L"\u00ff\u00fe"}},
    };
    test::CreateFolders(dir / L"Music\\Info\\");
    for (const auto& c : cases) {
        test::WriteFileBytes(dir / L"Music\\Info\\MusicInfo-1041.dat", c.bytes);
        EXPECT_EQ(LoadMusicInfo(L"X - 1041"), c.lines) << c.encoding;
    }
}

}  // namespace
