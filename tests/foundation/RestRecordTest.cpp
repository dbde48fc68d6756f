// The rest record's file: lines appended one write each, the header once, a torn
// line closed, lines waiting while the file cannot be written, other readers while
// it is written, and old days dropped through a temporary file.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/Handles.h"
#include "foundation/RestRecord.h"
#include "tests/support/TestSupport.h"

namespace {

const std::string kHeader(RestRecord::Header);

class RecordFile : public ::testing::Test {
protected:
    std::string Text() const { return test::ReadFileBytes(path); }
    test::TempDir dir;
    const std::wstring path = dir / L"Tarvel - Ann - history.csv";
};

TEST(RecordLines, FieldsAreWrittenAsASpreadsheetReadsThem) {
    const struct {
        std::optional<long long> seconds;
        std::wstring detail;
        const char* line;
    } cases[] = {
        {std::nullopt, L"", "2027-01-04T10:00:00+01:00,work-start,,"},
        {120, L"", "2027-01-04T10:00:00+01:00,work-start,120,"},
        {600, L"idle", "2027-01-04T10:00:00+01:00,work-start,600,idle"},
        {std::nullopt, L"Mon, 08:00", "2027-01-04T10:00:00+01:00,work-start,,\"Mon, 08:00\""},
        {std::nullopt, L"say \"hi\"", "2027-01-04T10:00:00+01:00,work-start,,\"say \"\"hi\"\"\""},
        {std::nullopt, L"two\nlines", "2027-01-04T10:00:00+01:00,work-start,,\"two\nlines\""},
        {std::nullopt, L"M\u00e4rz \u4f11",
         "2027-01-04T10:00:00+01:00,work-start,,M\xc3\xa4rz \xe4\xbc\x91"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RestRecord::Line("2027-01-04T10:00:00+01:00", "work-start", c.seconds, c.detail),
                  c.line);
}

TEST(RecordLines, LocalTimesCarryTheirOffset) {
    SYSTEMTIME t{};
    t.wYear = 2027;
    t.wMonth = 3;
    t.wDay = 28;
    t.wHour = 3;
    t.wMinute = 5;
    t.wSecond = 9;
    EXPECT_EQ(IsoLocalTime(t, 120), "2027-03-28T03:05:09+02:00");
    EXPECT_EQ(IsoLocalTime(t, 0), "2027-03-28T03:05:09+00:00");
    EXPECT_EQ(IsoLocalTime(t, -570), "2027-03-28T03:05:09-09:30");
    const std::string now = IsoLocalTimeNow();
    EXPECT_EQ(now.size(), 25u) << now;
    EXPECT_EQ(now[10], 'T') << now;
    EXPECT_EQ(RecordFileNameFor(L"C:\\T\\Tarvel - Ann.ini"), L"C:\\T\\Tarvel - Ann - history.csv");
    EXPECT_EQ(RecordFileNameFor(L"C:\\T\\Tarvel.ini"), L"C:\\T\\Tarvel - history.csv");
}

TEST_F(RecordFile, TheHeaderComesOnceAndEachEventIsALine) {
    RestRecord record(path);
    EXPECT_TRUE(record.Append("a"));
    EXPECT_EQ(Text(), kHeader + "a\r\n");
    RestRecord again(path);  // a new start of Tarvel
    EXPECT_TRUE(again.Append("b"));
    EXPECT_EQ(Text(), kHeader + "a\r\nb\r\n");
    // An empty file (emptied by hand) gets the header again.
    test::WriteFileBytes(path, "");
    EXPECT_TRUE(again.Append("c"));
    EXPECT_EQ(Text(), kHeader + "c\r\n");
}

TEST_F(RecordFile, ALineCutOffIsClosedBeforeTheNext) {
    test::WriteFileBytes(path, kHeader + "2027-01-04T10:00:00+01:00,rest-st");
    RestRecord record(path);
    EXPECT_TRUE(record.Append("next"));
    EXPECT_EQ(Text(), kHeader + "2027-01-04T10:00:00+01:00,rest-st\r\nnext\r\n");
}

// A program holding the file open without sharing it (a spreadsheet): the lines wait,
// in order, and go out with the first write after it lets go; another program that
// shares it may read while Tarvel writes.
TEST_F(RecordFile, LinesWaitWhileTheFileIsHeldAndNoneIsLost) {
    RestRecord record(path);
    ASSERT_TRUE(record.Append("first"));
    {
        UniqueFile held(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        EXPECT_FALSE(record.Append("second"));
        EXPECT_FALSE(record.Append("third"));
        EXPECT_EQ(record.Waiting(), 2u);
        EXPECT_EQ(record.Failure(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(Text().find("second"), std::string::npos);
    }
    EXPECT_TRUE(record.Append("fourth"));
    EXPECT_EQ(record.Waiting(), 0u);
    EXPECT_EQ(record.Failure(), 0u);
    EXPECT_EQ(Text(), kHeader + "first\r\nsecond\r\nthird\r\nfourth\r\n");

    UniqueFile reader(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(reader);
    EXPECT_TRUE(record.Append("fifth"));
    char bytes[256] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(reader.get(), bytes, sizeof bytes - 1, &read, nullptr));
    EXPECT_EQ(std::string(bytes, read),
              kHeader + "first\r\nsecond\r\nthird\r\nfourth\r\nfifth\r\n");
}

TEST_F(RecordFile, TooManyWaitingLinesDropTheOldest) {
    RestRecord record(path);
    UniqueFile held(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    for (size_t i = 0; i < RestRecord::MaxWaiting + 5; ++i)
        record.Append("line " + std::to_string(i));
    EXPECT_EQ(record.Waiting(), RestRecord::MaxWaiting);
    EXPECT_EQ(record.Dropped(), 5u);
    held.reset();
    // The last line takes one more place: the oldest waiting goes for it.
    EXPECT_TRUE(record.Append("last"));
    EXPECT_EQ(record.Dropped(), 6u);
    const std::string text = Text();
    EXPECT_EQ(text.find("line 5\r\n"), std::string::npos);
    EXPECT_EQ(text.find(kHeader + "line 6\r\n"), 0u);
    EXPECT_NE(text.find("line 1004\r\nlast\r\n"), std::string::npos);
}

// Old days go through a temporary file renamed over the record; the header, today's
// lines and lines that carry no date stay; a torn last line goes.
TEST_F(RecordFile, OldDaysAreDroppedThroughATemporaryFile) {
    const std::string old = "2025-12-31T23:59:59+01:00,rest-start,,\r\n";
    const std::string kept =
        "2026-01-01T00:00:01+01:00,rest-start,,\r\nnot a date,x,,\r\n"
        "2027-01-04T10:00:00+01:00,work-start,,\r\n";
    test::WriteFileBytes(path, kHeader + old + kept + "2027-01-04T10:05");
    // One an earlier start left behind (a crash between write and rename) is no hindrance.
    test::WriteFileBytes(path + L".tmp", "half of an earlier try");
    EXPECT_TRUE(RestRecord::DropBefore(path, "2026-01-01"));
    EXPECT_EQ(Text(), kHeader + kept);
    EXPECT_FALSE(test::PathExists(path + L".tmp"));
    // Nothing more to drop: the file is left as it is.
    FILETIME before{}, after{};
    {
        UniqueFile f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
        GetFileTime(f.get(), nullptr, nullptr, &before);
    }
    Sleep(20);
    EXPECT_TRUE(RestRecord::DropBefore(path, "2026-01-01"));
    {
        UniqueFile f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
        GetFileTime(f.get(), nullptr, nullptr, &after);
    }
    EXPECT_EQ(CompareFileTime(&before, &after), 0);
    // No record yet: nothing to do.
    EXPECT_TRUE(RestRecord::DropBefore(dir / L"none.csv", "2026-01-01"));
    EXPECT_FALSE(test::PathExists(dir / L"none.csv"));
}

TEST_F(RecordFile, ARecordHeldOpenKeepsItsOldDaysUntilNextTime) {
    const std::string text = kHeader + "2025-01-01T00:00:00+00:00,rest-start,,\r\n";
    test::WriteFileBytes(path, text);
    {
        UniqueFile held(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        EXPECT_FALSE(RestRecord::DropBefore(path, "2026-01-01"));
        EXPECT_FALSE(test::PathExists(path + L".tmp"));
    }
    EXPECT_EQ(Text(), text);
    EXPECT_TRUE(RestRecord::DropBefore(path, "2026-01-01"));
    EXPECT_EQ(Text(), kHeader);
}

}  // namespace
