#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>

#include "about/VersionInfo.h"
#include "foundation/FileSystem.h"
#include "foundation/Paths.h"
#include "tests/support/TestSupport.h"
#include "ui/Component.h"

namespace {

const std::wstring NA = VersionInfoNotAvailable;

using Values = std::array<std::wstring, 14>;
using Getter = const std::wstring& (TVersionInfo::*)() const;

struct Property {
    const char* name;
    Getter get;
};

const Property kProperties[14] = {
    {"CompanyName", &TVersionInfo::CompanyName},
    {"FileDescription", &TVersionInfo::FileDescription},
    {"FileVersion", &TVersionInfo::FileVersion},
    {"Internalname", &TVersionInfo::Internalname},
    {"LegalCopyright", &TVersionInfo::LegalCopyright},
    {"LegalTradeMarks", &TVersionInfo::LegalTradeMarks},
    {"OriginalFilename", &TVersionInfo::OriginalFilename},
    {"ProductName", &TVersionInfo::ProductName},
    {"ProductVersion", &TVersionInfo::ProductVersion},
    {"Comments", &TVersionInfo::Comments},
    {"MajorVersion", &TVersionInfo::MajorVersion},
    {"MinorVersion", &TVersionInfo::MinorVersion},
    {"Release", &TVersionInfo::Release},
    {"Build", &TVersionInfo::Build},
};

void ExpectValues(const TVersionInfo& info, const Values& expected, const std::string& context) {
    for (size_t i = 0; i < 14; ++i)
        EXPECT_EQ((info.*kProperties[i].get)(), expected[i])
            << context << ": " << kProperties[i].name;
}

Values AllNotAvailable() {
    Values v;
    v.fill(NA);
    return v;
}

std::wstring FixturePath(const wchar_t* name) { return ExtractFilePath(GetExeFileName()) + name; }

// ---- FileVersion split ------------------------------------------------------------------

struct SplitCase {
    const wchar_t* text;
    std::array<std::wstring, 4> parts;
};

TEST(SplitFileVersion, FollowsTheFirstThreeSeparators) {
    const SplitCase cases[] = {
        {L"3.3.3.3", {L"3", L"3", L"3", L"3"}},
        {L"1.4.1.2", {L"1", L"4", L"1", L"2"}},
        {L"1.2.3", {L"1", L"2", L"", L"3"}},  // missing separator: empty part
        {L"3.3", {L"3", L"", L"", L"3"}},
        {L"1.2.3.4.5", {L"1", L"2", L"3", L"4.5"}},    // the build takes the rest
        {L"3, 3, 3, 3", {L"3", L" 3", L" 3", L" 3"}},  // commas; blanks kept
        {L"1,2.3", {L"1,2", L"", L"", L"3"}},          // a dot wins over commas
        {L"10.0.19041.1", {L"10", L"0", L"19041", L"1"}},
        {L"5", {NA, NA, NA, NA}},
        {L"", {NA, NA, NA, NA}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitFileVersion(c.text), c.parts) << test::Narrow(c.text);
}

// ---- reading files ----------------------------------------------------------------------

TEST(VersionInfoCreate, ReadsTheRunningProgramAndJoinsItsOwner) {
    Component owner(nullptr, L"AboutForm", ComponentKind::Form);
    TVersionInfo info(&owner);
    EXPECT_EQ(owner.FindComponent(L"VersionInfo"), &info);
    EXPECT_EQ(info.Kind(), ComponentKind::Custom);
    Values expected = AllNotAvailable();
    expected[0] = L"Tarvel tests";
    expected[2] = L"9.8.7.6";
    expected[3] = L"about_tests";
    expected[6] = L"about_tests.exe";
    expected[10] = L"9";
    expected[11] = L"8";
    expected[12] = L"7";
    expected[13] = L"6";
    ExpectValues(info, expected, "about_tests.exe");

    TVersionInfo ownerless(nullptr);
    EXPECT_EQ(ownerless.FileVersion(), L"9.8.7.6");
}

std::array<std::wstring, 4> DottedParts(const std::wstring& version) {
    std::array<std::wstring, 4> parts;
    std::wistringstream in(version);
    for (auto& part : parts) std::getline(in, part, L'.');
    return parts;
}

TEST(VersionInfoGetInfo, ReadsTheVersionsTheBuildGaveBothPrograms) {
    struct ProgramCase {
        const wchar_t* name;
        std::wstring version;
    };
    const ProgramCase programs[] = {
        {L"Tarvel", L"" EXPECTED_TARVEL_VERSION},
        {L"Updater", L"" EXPECTED_UPDATER_VERSION},
    };
    TVersionInfo info(nullptr);
    for (const auto& p : programs) {
        const std::string context = test::Narrow(p.name);
        info.GetInfo(test::DistDir() + p.name + L".exe");
        EXPECT_EQ(info.FileVersion(), p.version) << context;
        EXPECT_EQ(info.ProductVersion(), p.version) << context;
        const auto parts = DottedParts(p.version);
        EXPECT_EQ(info.MajorVersion(), parts[0]) << context;
        EXPECT_EQ(info.MinorVersion(), parts[1]) << context;
        EXPECT_EQ(info.Release(), parts[2]) << context;
        EXPECT_EQ(info.Build(), parts[3]) << context;
        EXPECT_EQ(info.Internalname(), p.name) << context;
        EXPECT_EQ(info.OriginalFilename(), std::wstring(p.name) + L".exe") << context;
        EXPECT_EQ(info.ProductName(), L"Tarvel 3") << context;
        // Stored as "LegalTrademarks" with an empty text: found, and empty.
        EXPECT_EQ(info.LegalTradeMarks(), L"") << context;
    }
}

TEST(VersionInfoGetInfo, EveryCallReplacesWhatTheLastOneFound) {
    test::TempDir dir;
    test::WriteFileBytes(dir / L"notes.txt", "FileVersion 1.2.3.4\r\nCompanyName Tarvel\r\n");
    TVersionInfo info(nullptr);

    info.GetInfo(dir / L"notes.txt");
    ExpectValues(info, AllNotAvailable(), "text file");

    info.GetInfo(test::DistDir() + L"Tarvel.exe");
    EXPECT_EQ(info.FileVersion(), L"" EXPECTED_TARVEL_VERSION);
    for (const auto& p : kProperties) EXPECT_NE((info.*p.get)(), NA) << "Tarvel.exe: " << p.name;

    info.GetInfo(dir / L"missing.exe");
    ExpectValues(info, AllNotAvailable(), "missing file");
}

// Libraries built from small .rc files beside this test. One reader goes through
// them in turn, so each row also shows that values of the row before do not stay.
TEST(VersionInfoGetInfo, IncompleteResourcesGivePlaceholdersForWhatIsMissing) {
    struct FixtureCase {
        const wchar_t* file;
        const char* what;
        Values expected;
    };
    const FixtureCase cases[] = {
        {L"VersionPartial.dll",
         "some keys only, the trademarks key spelled LegalTrademarks",
         {L"Partial Company", NA, L"1.4.1.2", NA, NA, L"Rested Eyes (TM)", NA, L"Partial Product",
          NA, NA, L"1", L"4", L"1", L"2"}},
        {L"VersionTranslated.dll",
         "the translation table chooses the German table",
         {L"Deutsche Firma", NA, L"2.2.0.0", NA, NA, NA, NA, NA, NA, NA, L"2", L"2", L"0", L"0"}},
        {L"VersionNoTranslation.dll",
         "no translation table: the 040904E4 table, not the first",
         {NA, L"No translation table", L"3, 3, 3, 3", L"NoTranslation", NA, NA, NA, NA, NA, NA,
          L"3", L" 3", L" 3", L" 3"}},
        {L"VersionOtherTable.dll",
         "no translation table: the only table, 041104B0",
         {NA, NA, L"2.0.7.9", NA, NA, NA, L"OtherTable.dll", NA, NA, L"Japanese table", L"2", L"0",
          L"7", L"9"}},
        {L"VersionWrongTranslation.dll",
         "the translation names a table that is not there",
         {NA, NA, L"6.1", NA, NA, NA, NA, NA, L"6.1 beta", NA, L"6", L"", L"", L"1"}},
        {L"VersionNoStrings.dll", "a version resource without strings", AllNotAvailable()},
        {L"VersionPartial.dll",
         "the first library again",
         {L"Partial Company", NA, L"1.4.1.2", NA, NA, L"Rested Eyes (TM)", NA, L"Partial Product",
          NA, NA, L"1", L"4", L"1", L"2"}},
    };
    TVersionInfo info(nullptr);
    for (const auto& c : cases) {
        const std::wstring path = FixturePath(c.file);
        ASSERT_TRUE(FileExists(path)) << test::Narrow(path);
        info.GetInfo(path);
        ExpectValues(info, c.expected, std::string(test::Narrow(c.file)) + " (" + c.what + ")");
    }
}

}  // namespace
