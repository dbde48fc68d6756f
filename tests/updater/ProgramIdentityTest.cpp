// A downloaded program or screen saver must be the file it replaces: its own
// version resource names it and gives the catalogue's version, never older than
// the installed one. The rules on planted identities, then on the programs this
// build makes, its setup program and the update tests' stand-ins.
#include <gtest/gtest.h>

#include <string>

#include "foundation/FileSystem.h"
#include "foundation/Paths.h"
#include "tests/support/TestSupport.h"
#include "updater/ProgramIdentity.h"

namespace {

using V = IdentityVerdict;

struct IdentityCase {
    const char* name;
    ProgramIdentity file;
    const wchar_t* target;
    const wchar_t* catalogue;
    const wchar_t* installed;
    IdentityVerdict verdict;
};

class JudgeProgramIdentityTest : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(JudgeProgramIdentityTest, AcceptsOnlyTheNamedFileAtTheCataloguesVersion) {
    const IdentityCase& c = GetParam();
    EXPECT_EQ(JudgeProgramIdentity(c.file, c.target, c.catalogue, c.installed), c.verdict);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, JudgeProgramIdentityTest, ::testing::Values(
    IdentityCase{"Itself",                 {L"Tarvel.exe", L"Tarvel", L"3.4.0.2"}, L"Tarvel.exe", L"3.4.0.2", L"3.4.0.1", V::Accepted},
    IdentityCase{"ItselfInOtherCase",      {L"TARVEL.SCR", L"", L"3.4.0.2"},       L"Tarvel.scr", L"3.4.0.2", L"3.4.0.1", V::Accepted},
    IdentityCase{"InternalNameAlone",      {L"", L"Updater.exe", L"3.4.0.2"},      L"Updater.exe", L"3.4.0.2", L"", V::Accepted},
    IdentityCase{"ReinstalledAtItsVersion",{L"Tarvel.scr", L"", L"3.4.0.1"},       L"Tarvel.scr", L"3.4.0.1", L"3.4.0.1", V::Accepted},
    IdentityCase{"NothingInstalled",       {L"Tarvel.scr", L"", L"1.0.0.0"},       L"Tarvel.scr", L"1.0.0.0", L"", V::Accepted},
    IdentityCase{"InstalledUnreadable",    {L"Tarvel.scr", L"", L"1.0.0.0"},       L"Tarvel.scr", L"1.0.0.0", L"<info not available>", V::Accepted},
    IdentityCase{"NoName",                 {L"", L"", L"3.4.0.2"},                 L"Tarvel.scr", L"3.4.0.2", L"", V::NoName},
    IdentityCase{"TheUninstallerAsSaver",  {L"Uninstall.exe", L"", L"3.4.0.2"},    L"Tarvel.scr", L"3.4.0.2", L"", V::OtherName},
    IdentityCase{"TheUpdaterAsTarvel",     {L"Updater.exe", L"Updater", L"3.4.0.2"}, L"Tarvel.exe", L"3.4.0.2", L"", V::OtherName},
    IdentityCase{"TarvelAsItsSaver",       {L"Tarvel.exe", L"Tarvel", L"3.4.0.2"}, L"Tarvel.scr", L"3.4.0.2", L"", V::OtherName},
    // The original name decides; an internal name cannot speak over it.
    IdentityCase{"InternalNameOverruled",  {L"Setup.exe", L"Tarvel.scr", L"3.4.0.2"}, L"Tarvel.scr", L"3.4.0.2", L"", V::OtherName},
    IdentityCase{"NameWithAFolder",        {L"x\\Tarvel.scr", L"", L"3.4.0.2"},    L"Tarvel.scr", L"3.4.0.2", L"", V::OtherName},
    IdentityCase{"NoFileVersion",          {L"Tarvel.scr", L"", L""},              L"Tarvel.scr", L"3.4.0.2", L"", V::NoVersion},
    IdentityCase{"FileVersionNotANumber",  {L"Tarvel.scr", L"", L"3, 4, 0, 2"},    L"Tarvel.scr", L"3, 4, 0, 2", L"", V::NoVersion},
    IdentityCase{"NoCatalogueVersion",     {L"Tarvel.scr", L"", L"3.4.0.2"},       L"Tarvel.scr", L"", L"", V::NoVersion},
    IdentityCase{"AnotherVersion",         {L"Tarvel.scr", L"", L"3.4.0.1"},       L"Tarvel.scr", L"3.4.0.2", L"", V::OtherVersion},
    IdentityCase{"SameFieldsOtherText",    {L"Tarvel.scr", L"", L"3.4.0.2"},       L"Tarvel.scr", L"3.4.0.02", L"", V::OtherVersion},
    IdentityCase{"OlderThanInstalled",     {L"Tarvel.scr", L"", L"3.4.0.1"},       L"Tarvel.scr", L"3.4.0.1", L"3.4.0.2", V::Older},
    IdentityCase{"OlderInAnEarlierField",  {L"Tarvel.exe", L"", L"3.3.9.9"},       L"Tarvel.exe", L"3.3.9.9", L"3.4.0.0", V::Older},
    IdentityCase{"OlderAcrossAMajor",      {L"Tarvel.exe", L"", L"2.9.9.9"},       L"Tarvel.exe", L"2.9.9.9", L"3.0.0.0", V::Older}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct VersionOrderCase {
    const wchar_t* a;
    const wchar_t* b;
    bool older;
};

class IsOlderFileVersionTest : public ::testing::TestWithParam<VersionOrderCase> {};

TEST_P(IsOlderFileVersionTest, ComparesFourNumbersInOrder) {
    EXPECT_EQ(IsOlderFileVersion(GetParam().a, GetParam().b), GetParam().older)
        << test::Narrow(GetParam().a) << " " << test::Narrow(GetParam().b);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, IsOlderFileVersionTest, ::testing::Values(
    VersionOrderCase{L"3.4.0.1", L"3.4.0.2", true},  VersionOrderCase{L"3.4.0.2", L"3.4.0.1", false},
    VersionOrderCase{L"3.4.0.1", L"3.4.0.1", false}, VersionOrderCase{L"3.9.0.0", L"3.10.0.0", true},
    VersionOrderCase{L"2.99.0.0", L"3.0.0.0", true}, VersionOrderCase{L"3.4.0", L"3.4.0.1", false},
    VersionOrderCase{L"3.4.0.1", L"3.4.0.x", false}, VersionOrderCase{L"3.4.0.65536", L"3.4.1.0", false},
    VersionOrderCase{L"3.4.0.0x1", L"3.4.0.2", false}, VersionOrderCase{L"", L"3.4.0.1", false}));
// clang-format on

// ---- The files this build makes ---------------------------------------------------------

std::wstring TestDir() { return ExtractFilePath(GetExeFileName()); }

struct BuiltCase {
    const char* name;
    std::wstring (*file)();
    const wchar_t* target;
    bool accepted;
};

std::wstring DistFile(const wchar_t* name) { return test::DistDir() + L"\\" + name; }
std::wstring SetupProgramFile() { return test::UnixToWindowsPath(test::EnvVar(L"TARVEL_SETUP")); }

class BuiltProgramIdentityTest : public ::testing::TestWithParam<BuiltCase> {};

// Each at its own version, as a catalogue made by the publisher's tool gives it:
// only the name tells them apart, and only where it is the target's.
TEST_P(BuiltProgramIdentityTest, EachProgramPassesOnlyAsItself) {
    const BuiltCase& c = GetParam();
    const std::wstring file = c.file();
    ASSERT_TRUE(FileExists(file)) << test::Narrow(file);
    const ProgramIdentity identity = ReadProgramIdentity(file);
    ASSERT_FALSE(identity.fileVersion.empty()) << test::Narrow(file) << " has no version";
    EXPECT_EQ(JudgeProgramIdentity(identity, c.target, identity.fileVersion, L""),
              c.accepted ? V::Accepted : V::OtherName)
        << test::Narrow(identity.originalFilename) << " / " << test::Narrow(identity.internalName);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, BuiltProgramIdentityTest, ::testing::Values(
    BuiltCase{"TarvelAsItself",        [] { return DistFile(L"Tarvel.exe"); },  L"Tarvel.exe",  true},
    BuiltCase{"UpdaterAsItself",       [] { return DistFile(L"Updater.exe"); }, L"Updater.exe", true},
    BuiltCase{"SaverAsItself",         [] { return DistFile(L"Tarvel.scr"); },  L"Tarvel.scr",  true},
    BuiltCase{"TarvelAsTheSaver",      [] { return DistFile(L"Tarvel.exe"); },  L"Tarvel.scr",  false},
    BuiltCase{"TarvelAsTheUpdater",    [] { return DistFile(L"Tarvel.exe"); },  L"Updater.exe", false},
    BuiltCase{"UpdaterAsTheSaver",     [] { return DistFile(L"Updater.exe"); }, L"Tarvel.scr",  false},
    BuiltCase{"UpdaterAsTarvel",       [] { return DistFile(L"Updater.exe"); }, L"Tarvel.exe",  false},
    BuiltCase{"SaverAsTarvel",         [] { return DistFile(L"Tarvel.scr"); },  L"Tarvel.exe",  false},
    BuiltCase{"SetupAsTheSaver",       SetupProgramFile,                                   L"Tarvel.scr",  false},
    BuiltCase{"SetupAsTarvel",         SetupProgramFile,                                   L"Tarvel.exe",  false},
    BuiltCase{"SetupAsTheUpdater",     SetupProgramFile,                                   L"Updater.exe", false},
    BuiltCase{"StandInAsTarvel",       [] { return TestDir() + L"FakeTarvelNext.exe"; },  L"Tarvel.exe",  true},
    BuiltCase{"StandInAsTheUpdater",   [] { return TestDir() + L"FakeUpdaterNext.exe"; }, L"Updater.exe", true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The uninstaller is written by the setup program and carries its version
// resource; the setup program's names are its own.
TEST(SetupProgramIdentity, NamesNoneOfThePrograms) {
    const ProgramIdentity setup = ReadProgramIdentity(SetupProgramFile());
    EXPECT_EQ(setup.originalFilename, L"Tarvel-setup.exe");
    EXPECT_EQ(setup.internalName, L"Tarvel setup");
}

}  // namespace
