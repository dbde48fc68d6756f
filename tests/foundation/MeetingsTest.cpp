// Whether a call is going on, read from a consent store the test writes under a key
// of its own.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "foundation/Meetings.h"
#include "foundation/Paths.h"
#include "tests/support/Registry.h"

namespace {

constexpr uint64_t kEarlier = 133000000000000000ULL;  // a FILETIME in 2022
constexpr uint64_t kLater = kEarlier + 600ULL * 10000000;

// One value of an entry: its type and bytes as they stand.
struct Value {
    const wchar_t* name;
    DWORD type;
    std::vector<BYTE> bytes;
};

Value Start(uint64_t time) { return {L"LastUsedTimeStart", REG_QWORD, test::QwordBytes(time)}; }
Value Stop(uint64_t time) { return {L"LastUsedTimeStop", REG_QWORD, test::QwordBytes(time)}; }

// An entry below the store: "<device>\<program>" or "<device>\NonPackaged\<path>".
struct Entry {
    const wchar_t* key;
    std::vector<Value> values;
};

struct Case {
    const char* what;
    std::vector<Entry> entries;
    bool inUse;
};

// Tarvel's own program, as the store names it: the path with '#' for '\'.
constexpr wchar_t kOwnProgram[] = L"C:\\Program Files\\Tarvel\\Tarvel.exe";
constexpr wchar_t kOwnEntry[] = L"microphone\\NonPackaged\\c:#program files#TARVEL#tarvel.EXE";
constexpr wchar_t kCallEntry[] = L"microphone\\NonPackaged\\C:#Apps#Call#call.exe";

class ConsentStore : public ::testing::Test {
protected:
    bool InUse(const std::wstring& path) const {
        const std::vector<std::wstring> own{kOwnProgram};
        return CameraOrMicrophoneInUse(HKEY_CURRENT_USER, path, own);
    }
    test::TestKey store{HKEY_CURRENT_USER, test::UniqueTestKeyPath()};
};

TEST_F(ConsentStore, AProgramUsesTheCameraOrMicrophoneWhileItsStopIsNotAfterItsStart) {
    // Each case that reads "not in use" stands beside one that reads "in use" and
    // differs in the one thing the case is about.
    const Case cases[] = {
        {"an empty store", {}, false},
        {"a desktop program on the microphone, stop 0",
         {{kCallEntry, {Start(kEarlier), Stop(0)}}},
         true},
        {"stop before start: taken again", {{kCallEntry, {Start(kLater), Stop(kEarlier)}}}, true},
        {"stop after start: let go", {{kCallEntry, {Start(kEarlier), Stop(kLater)}}}, false},
        {"stop equal to start", {{kCallEntry, {Start(kEarlier), Stop(kEarlier)}}}, false},
        {"a packaged program on the camera",
         {{L"webcam\\Microsoft.WindowsCamera_8wekyb3d8bbwe", {Start(kEarlier), Stop(0)}}},
         true},
        {"a packaged program done with the camera",
         {{L"webcam\\Microsoft.WindowsCamera_8wekyb3d8bbwe", {Start(kEarlier), Stop(kLater)}}},
         false},
        {"a desktop program on the camera",
         {{L"webcam\\NonPackaged\\C:#Apps#Call#call.exe", {Start(kEarlier), Stop(0)}}},
         true},
        {"the microphone let go, the camera still on",
         {{kCallEntry, {Start(kEarlier), Stop(kLater)}},
          {L"webcam\\Browser_abc", {Start(kEarlier), Stop(0)}}},
         true},
        {"both let go",
         {{kCallEntry, {Start(kEarlier), Stop(kLater)}},
          {L"webcam\\Browser_abc", {Start(kEarlier), Stop(kLater)}}},
         false},
        {"another device is no call",
         {{L"location\\NonPackaged\\C:#Apps#Call#call.exe", {Start(kEarlier), Stop(0)}}},
         false},
        {"our own program's entry", {{kOwnEntry, {Start(kEarlier), Stop(0)}}}, false},
        {"our own program and a call",
         {{kOwnEntry, {Start(kEarlier), Stop(0)}}, {kCallEntry, {Start(kEarlier), Stop(0)}}},
         true},
        {"a program of our name in another folder",
         {{L"microphone\\NonPackaged\\C:#Other#Tarvel.exe", {Start(kEarlier), Stop(0)}}},
         true},
        {"a packaged entry of our path's name is a package, not ours",
         {{L"microphone\\c:#program files#TARVEL#tarvel.EXE", {Start(kEarlier), Stop(0)}}},
         true},
        {"never started", {{kCallEntry, {Start(0), Stop(0)}}}, false},
        {"no stop value", {{kCallEntry, {Start(kEarlier)}}}, false},
        {"no start value", {{kCallEntry, {Stop(0)}}}, false},
        {"a stop as REG_DWORD",
         {{kCallEntry, {Start(kEarlier), {L"LastUsedTimeStop", REG_DWORD, {0, 0, 0, 0}}}}},
         false},
        {"a start as REG_BINARY of eight bytes",
         {{kCallEntry, {{L"LastUsedTimeStart", REG_BINARY, test::QwordBytes(kEarlier)}, Stop(0)}}},
         false},
        {"a REG_QWORD stop of four bytes",
         {{kCallEntry, {Start(kEarlier), {L"LastUsedTimeStop", REG_QWORD, {0, 0, 0, 0}}}}},
         false},
        {"an empty REG_QWORD start",
         {{kCallEntry, {{L"LastUsedTimeStart", REG_QWORD, {}}, Stop(0)}}},
         false},
        {"a broken entry beside one in use",
         {{L"microphone\\NonPackaged\\C:#Broken.exe",
           {Start(kEarlier), {L"LastUsedTimeStop", REG_DWORD, {0, 0, 0, 0}}}},
          {kCallEntry, {Start(kEarlier), Stop(0)}}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TestKey caseStore{HKEY_CURRENT_USER, store.Path() + L"\\Case"};
        ASSERT_FALSE(InUse(caseStore.Path())) << "a store left over";
        for (const Entry& entry : c.entries)
            for (const Value& value : entry.values)
                test::WriteRegistryValue(caseStore.get(), entry.key, value.name, value.type,
                                         value.bytes);
        EXPECT_EQ(InUse(caseStore.Path()), c.inUse);
    }
}

TEST_F(ConsentStore, AMissingStoreOrDeviceKeyIsNoCall) {
    test::WriteRegistryValue(store.get(), kCallEntry, L"LastUsedTimeStart", REG_QWORD,
                             test::QwordBytes(kEarlier));
    test::WriteRegistryValue(store.get(), kCallEntry, L"LastUsedTimeStop", REG_QWORD,
                             test::QwordBytes(0));
    ASSERT_TRUE(InUse(store.Path()));
    EXPECT_FALSE(InUse(store.Path() + L"\\Missing"));
    EXPECT_FALSE(InUse(store.Path() + L"\\microphone\\NonPackaged"))
        << "the store's own path decides where the devices are";
    EXPECT_FALSE(CameraOrMicrophoneInUse(nullptr, store.Path(), {}));
}

TEST(OwnPrograms, AreTheThreeProgramsOfTheInstallationFolder) {
    SetAppDirOverride(L"D:\\Tools\\Tarvel\\");
    const std::vector<std::wstring> own = OwnPrograms();
    SetAppDirOverride(L"");
    EXPECT_EQ(own, (std::vector<std::wstring>{L"D:\\Tools\\Tarvel\\Tarvel.exe",
                                              L"D:\\Tools\\Tarvel\\Updater.exe",
                                              L"D:\\Tools\\Tarvel\\Tarvel.scr"}));
}

}  // namespace
