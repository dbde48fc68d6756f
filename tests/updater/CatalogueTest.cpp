// The catalogue's small rules: version comparison, Modified dates, plain names.
#include <gtest/gtest.h>

#include <optional>

#include "base/Errors.h"
#include "foundation/Dates.h"
#include "foundation/IniFile.h"
#include "tests/support/TestSupport.h"
#include "updater/CatalogueRules.h"

namespace {

struct VersionCase {
    const wchar_t* installed;
    const wchar_t* offered;
    std::optional<bool> newer;  // none: a conversion error
};

class IsNewerVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(IsNewerVersionTest, ComparesFieldByFieldAndRefusesWhatIsNotANumber) {
    const VersionCase& c = GetParam();
    if (c.newer) {
        EXPECT_EQ(IsNewerVersion(c.installed, c.offered), *c.newer);
    } else {
        EXPECT_THROW(IsNewerVersion(c.installed, c.offered), TarvelError);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsNewerVersionTest,
    ::testing::Values(
        VersionCase{L"3.3.3.3", L"3.3.3.4", true}, VersionCase{L"3.3.3.3", L"3.3.3.3", false},
        VersionCase{L"3.3.3.3", L"3.3.4.0", true}, VersionCase{L"3.3.3.3", L"3.4.0.0", true},
        VersionCase{L"3.3.3.3", L"3.3.3.2", false}, VersionCase{L"3.3.3.3", L"3.2.9.9", false},
        VersionCase{L"3.3.3.3", L"4.0.0.0", false}, VersionCase{L"3.3.3.3", L"2.9.9.9", false},
        VersionCase{L"3.3.9.0", L"3.3.10.0", true}, VersionCase{L"3.9.0.0", L"3.10.0.0", true},
        VersionCase{L"3.10.5.0", L"3.10.6.0", true},
        // The installed release field is empty.
        VersionCase{L"3.3.3", L"3.3.3.4", std::nullopt},
        // The minor field decides before the missing build is needed.
        VersionCase{L"3.3.3.3", L"3.4.0", true}, VersionCase{L"3.3.3.3", L"3.4", std::nullopt},
        VersionCase{L"<info not available>", L"3.3.3.3", std::nullopt},
        VersionCase{L"3.3.3.3", L"3.3.3.4.5", std::nullopt},
        VersionCase{L"3.3.3.3", L"3.3.3.x", std::nullopt},
        VersionCase{L"3.3.3.3", L"", std::nullopt}));

double UtcDate(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s, WORD ms = 0) {
    SYSTEMTIME st{y, mo, 0, d, h, mi, s, ms};
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    // Days since 30 December 1899, from the FILETIME scale.
    SYSTEMTIME epoch{1899, 12, 0, 30, 0, 0, 0, 0};
    FILETIME e{};
    SystemTimeToFileTime(&epoch, &e);
    const auto ticks = [](const FILETIME& f) {
        return (static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
    };
    return static_cast<double>(ticks(ft) - ticks(e)) / 864000000000.0;
}

TEST(ModifiedDates, IsoUtcTextIsReadWithItsMilliseconds) {
    double value = -1;
    ASSERT_TRUE(ParseIsoUtc(L"2026-12-15T10:00:00Z", value));
    EXPECT_NEAR(value, UtcDate(2026, 12, 15, 10, 0, 0), 1e-9);
    ASSERT_TRUE(ParseIsoUtc(L"2026-12-15T10:00:00.250Z", value));
    EXPECT_NEAR(value, UtcDate(2026, 12, 15, 10, 0, 0, 250), 1e-9);
}

TEST(ModifiedDates, TextThatIsNotIsoUtcIsRefused) {
    for (const wchar_t* text :
         {L"", L"2026-12-15", L"2026-12-15T10:00:00", L"2026-12-15T10:00:00+01:00",
          L"2026-02-30T10:00:00Z", L"2026-13-01T10:00:00Z", L"2026-12-15T24:00:00Z",
          L"2026-12-15T10:00:00.Z", L"2026-12-15 10:00:00Z", L"2026-12-15T10:00:00Zx"}) {
        double value = -1;
        EXPECT_FALSE(ParseIsoUtc(text, value)) << test::Narrow(text);
        EXPECT_EQ(value, -1);
    }
}

TEST(ModifiedDates, TheLocaleFormatIsLocalTimeAndAnythingElseTheZeroDate) {
    const double iso = UtcDate(2026, 3, 4, 12, 30, 0);
    EXPECT_NEAR(ReadModifiedUtc(L"2026-03-04T12:30:00Z"), iso, 1e-9);
    // The same moment written the way this user's locale writes it, in local time.
    const std::wstring local = DateTimeToText(UtcToLocalDateTime(iso));
    EXPECT_NEAR(ReadModifiedUtc(local), iso, 1.0 / 86400.0) << test::Narrow(local);
    EXPECT_EQ(ReadModifiedUtc(L""), 0);
    EXPECT_EQ(ReadModifiedUtc(L"next tuesday"), 0);
}

TEST(ModifiedDates, LaterMeansAtLeastOneMillisecond) {
    const double file = UtcDate(2026, 12, 15, 10, 0, 0);
    const double ms = 1.0 / 86400000.0;
    EXPECT_FALSE(IsLaterByOneMs(file, file));
    EXPECT_FALSE(IsLaterByOneMs(file + 0.5 * ms, file));
    EXPECT_FALSE(IsLaterByOneMs(file + 0.9 * ms, file));
    EXPECT_TRUE(IsLaterByOneMs(file + ms, file));
    EXPECT_FALSE(IsLaterByOneMs(file - ms, file));
    // Through the readers: a catalogue one millisecond after the file.
    EXPECT_TRUE(IsLaterByOneMs(ReadModifiedUtc(L"2026-12-15T10:00:00.001Z"), file));
    EXPECT_FALSE(IsLaterByOneMs(ReadModifiedUtc(L"2026-12-15T10:00:00.000Z"), file));
}

TEST(FileDates, AFileDateIsItsLastWriteInUtcAndLocalTime) {
    test::TempDir dir;
    const std::wstring file = dir / L"a.ini";
    test::WriteFileBytes(file, "x");
    SYSTEMTIME st{2025, 6, 0, 1, 8, 15, 30, 123};
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    {
        UniqueFile h(CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(SetFileTime(h.get(), nullptr, nullptr, &ft));
    }
    EXPECT_NEAR(GetFileDateTimeUtc(file), UtcDate(2025, 6, 1, 8, 15, 30, 123), 1e-10);
    EXPECT_NEAR(GetFileDateTime(file), UtcToLocalDateTime(UtcDate(2025, 6, 1, 8, 15, 30, 123)),
                1e-10);
    EXPECT_THROW(GetFileDateTimeUtc(dir / L"missing.ini"), TarvelError);
}

struct NameCase {
    const wchar_t* name;
    bool plain;
};

class PlainNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(PlainNameTest, OnlyANameForOneFileInTheFolderPasses) {
    EXPECT_EQ(IsPlainName(GetParam().name), GetParam().plain) << test::Narrow(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainNameTest,
    ::testing::Values(NameCase{L"English - 1033.ini", true}, NameCase{L"Canon in D.mid", true},
                      NameCase{L"Tarvel.exe", true}, NameCase{L"1033", true},
                      NameCase{L"Console.ini", true}, NameCase{L"COM10", true},
                      NameCase{L"..\\x", false}, NameCase{L"C:x", false},
                      NameCase{L"\\\\srv\\x", false}, NameCase{L"a/b", false},
                      NameCase{L"a:b", false}, NameCase{L"NUL.ini", false}, NameCase{L"nul", false},
                      NameCase{L"COM1", false}, NameCase{L"lpt9.txt", false},
                      NameCase{L"CON .ini", false}, NameCase{L"AUX", false}, NameCase{L".", false},
                      NameCase{L"..", false}, NameCase{L"", false}, NameCase{L"Tarvel.exe.", false},
                      NameCase{L"a ", false}, NameCase{L"a*b", false}, NameCase{L"a?b", false},
                      NameCase{L"a\tb", false}, NameCase{L"a|b", false}));

TEST(WriteStringToStream, WritesTheBytesAtTheCurrentPositionAndFailsLoudly) {
    test::TempDir dir;
    const std::wstring path = dir / L"out.bin";
    {
        UniqueFile file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        const std::string first("ab\0c", 4);
        WriteStringToStream(file.get(), first.data(), first.size());
        WriteStringToStream(file.get(), "de", 2);
    }
    EXPECT_EQ(test::ReadFileBytes(path), std::string("ab\0cde", 6));
    UniqueFile readOnly(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    EXPECT_THROW(WriteStringToStream(readOnly.get(), "x", 1), TarvelError);
}

}  // namespace
