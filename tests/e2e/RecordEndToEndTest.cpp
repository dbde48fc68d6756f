// The real Tarvel.exe and its record of rests as other programs see it: a reader
// that keeps it open while Tarvel appends, a program that holds it without sharing
// its writing (the lines wait and none is lost), and a record a crash or a newer
// Tarvel left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "tests/support/DesktopTest.h"
#include "tests/support/TestSupport.h"

namespace {

using Lines = std::vector<std::string>;
using test::Xdo;

std::string Today() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
    return text;
}

// What a reader that keeps its handle open sees: the whole file from its start.
std::string ReadThrough(HANDLE file) {
    LARGE_INTEGER start{};
    SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got) bytes.append(chunk, got);
    return bytes;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class RecordOnDesktop : public test::TarvelDesktopTest {
protected:
    void SetUp() override {
        TarvelDesktopTest::SetUp();
        Xdo("mousemove 400 300");
    }
    UniqueFile Open(DWORD share) const {
        return UniqueFile(CreateFileW(RecordPath().c_str(), GENERIC_READ, share, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
};

TEST_F(RecordOnDesktop, ReadersAndAHolderLoseNothingAndOldLinesStay) {
    // A line of a newer Tarvel, kept and left alone, and a torn last line of a crash.
    const std::string newer = Today() + "T07:00:00+00:00,focus-start,1500,\r\n";
    test::WriteFileBytes(RecordPath(), std::string(RestRecord::Header) + newer + Today() +
                                           "T07:10:00+00:00,rest-sta");
    // A rest at once, a minute long.
    ASSERT_NO_FATAL_FAILURE(
        Launch("[Settings]\r\nAutoUpdate=0\r\nWorkPeriod=0\r\nRestPeriod=1\r\nAlertMethod=9\r\n"));
    const ULONGLONG restStart = GetTickCount64();
    ASSERT_TRUE(test::WaitUntil([&] { return RecordEvents().size() == 3; }, 15000))
        << ::testing::PrintToString(RecordEvents());
    EXPECT_EQ(RecordEvents(), (Lines{"focus-start,1500,", "work-start,0,", "rest-start,60,"}));

    // A reader keeps the record open, sharing it as a reader does; then a spreadsheet
    // holds it without letting others write.
    UniqueFile reader = Open(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(reader);
    EXPECT_EQ(Count(ReadThrough(reader.get()), "\r\n"), 4u);
    UniqueFile holder = Open(FILE_SHARE_READ);
    ASSERT_TRUE(holder);
    // The rest runs out meanwhile: its end waits unwritten.
    Sleep(static_cast<DWORD>(70000 - std::min<ULONGLONG>(70000, GetTickCount64() - restStart)));
    EXPECT_EQ(Count(ReadThrough(reader.get()), "rest-complete"), 0u);
    test::Screenshot("record-held");
    holder.reset();

    // Once it is let go, the next event writes what waited with it, in order, while
    // the reader still has the record open.
    test::WriteFileBytes(SettingsPath(),
                         "[Settings]\r\nAutoUpdate=0\r\nWorkPeriod=5\r\nRestPeriod=1\r\n"
                         "AlertMethod=9\r\n");
    Xdo("mousemove 300 300");
    ASSERT_TRUE(
        test::WaitUntil([&] { return Count(ReadThrough(reader.get()), "work-start") == 2; }, 15000))
        << ReadThrough(reader.get());
    EXPECT_EQ(RecordEvents(), (Lines{"focus-start,1500,", "work-start,0,", "rest-start,60,",
                                     "rest-complete,60,", "work-start,300,"}));
    EXPECT_EQ(ReadThrough(reader.get()), test::ReadFileBytes(RecordPath()));
    EXPECT_TRUE(tarvel.Running());
}

}  // namespace
