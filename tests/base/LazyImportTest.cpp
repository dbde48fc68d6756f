#include <gtest/gtest.h>

#include <windows.h>
#include <shlwapi.h>

#include <string>

#include "base/LazyImport.h"
#include "tests/support/TestSupport.h"

namespace {

// A DLL of our own beside this program (and beside the probe), under a name the
// system folder does not hold: found there, it came through the program's folder.
constexpr wchar_t kPlanted[] = L"TarvelPlanted.dll";

std::wstring FileOf(HMODULE module) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return std::wstring(path, length);
}

std::wstring OwnFolder() {
    const std::wstring self = FileOf(nullptr);
    return self.substr(0, self.find_last_of(L'\\') + 1);
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// What DllGetVersion of the module answers (Windows: 5 for the system folder's
// comctl32, 6 for the side-by-side one; Wine 8 answers 5 for both).
DWORD MajorVersionOf(HMODULE module) {
    using GetVersionFn = HRESULT CALLBACK(DLLVERSIONINFO*);
    const auto get = reinterpret_cast<GetVersionFn*>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllGetVersion")));
    if (!get) return 0;
    DLLVERSIONINFO info{};
    info.cbSize = sizeof info;
    return SUCCEEDED(get(&info)) ? info.dwMajorVersion : 0;
}

// Whether the file lies in a side-by-side assembly folder of common controls 6
// (<windows>\WinSxS\<arch>_microsoft.windows.common-controls_<key>_6.0.<...>).
bool IsCommonControls6Assembly(const std::wstring& file) {
    std::wstring lower = file;
    CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
    const size_t folder = lower.find(L"\\winsxs\\");
    return folder != std::wstring::npos &&
           lower.find(L"_microsoft.windows.common-controls_6595b64144ccf1df_6.0.", folder) !=
               std::wstring::npos;
}

// The two ways a system DLL is loaded: the loader's flag, and where the system
// refuses it.
struct LoadWay {
    const char* way;
    HMODULE (*load)(const wchar_t*);
};
const LoadWay kLoadWays[] = {
    {"with the loader's flag", dll_detail::LoadSystemDll},
    {"where the flag is refused", dll_detail::LoadSystemDllByPath},
};

TEST(SystemDlls, AreTakenFromTheSystemFolderAndNeverFromTheProgramsFolder) {
    // The planted DLL is there for the program's folder to give (and released
    // again: a loaded module would be handed out by its name alone).
    ASSERT_TRUE(
        UniqueHModule(LoadLibraryExW(kPlanted, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR)))
        << GetLastError();
    ASSERT_FALSE(GetModuleHandleW(kPlanted));

    for (const LoadWay& c : kLoadWays) {
        SCOPED_TRACE(c.way);
        SetLastError(0);
        UniqueHModule planted(c.load(kPlanted));
        EXPECT_FALSE(planted) << "loaded from " << test::Narrow(FileOf(planted.get()));
        const DWORD error = GetLastError();
        EXPECT_TRUE(error == ERROR_MOD_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) << error;

        UniqueHModule winmm(c.load(L"winmm.dll"));
        ASSERT_TRUE(winmm) << GetLastError();
        EXPECT_TRUE(SamePath(FileOf(winmm.get()), dll_detail::SystemDllPath(L"winmm.dll")))
            << test::Narrow(FileOf(winmm.get()));
    }
    EXPECT_FALSE(DllModule(kPlanted));
    EXPECT_FALSE((LazyImport<BOOL WINAPI(HINSTANCE, DWORD, LPVOID)>{kPlanted, "DllMain"}));
}

// This program carries the programs' manifest, which asks for common controls 6.
TEST(SystemDlls, KeepTheManifestsCommonControls6) {
    for (const LoadWay& c : kLoadWays) {
        SCOPED_TRACE(c.way);
        // Each load starts afresh: Wine hands out a loaded comctl32 for any name.
        ASSERT_FALSE(GetModuleHandleW(L"comctl32.dll")) << "loaded before";
        UniqueHModule comctl(c.load(L"comctl32.dll"));
        ASSERT_TRUE(comctl) << GetLastError();
        const std::wstring file = FileOf(comctl.get());
        EXPECT_TRUE(IsCommonControls6Assembly(file)) << test::Narrow(file);
        std::printf("comctl32 %s: %s, DllGetVersion %lu\n", c.way, test::Narrow(file).c_str(),
                    MajorVersionOf(comctl.get()));
    }
    // The check can tell: the system folder's own file, taken by its full path as a
    // load that misses the manifest would take it, lies outside the assembly.
    ASSERT_FALSE(GetModuleHandleW(L"comctl32.dll")) << "loaded before";
    const std::wstring systemPath = dll_detail::SystemDllPath(L"comctl32.dll");
    UniqueHModule systemFile(
        LoadLibraryExW(systemPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    ASSERT_TRUE(systemFile) << GetLastError();
    EXPECT_FALSE(IsCommonControls6Assembly(FileOf(systemFile.get())))
        << test::Narrow(FileOf(systemFile.get()));
    std::printf("comctl32 by full path: %s, DllGetVersion %lu\n",
                test::Narrow(FileOf(systemFile.get())).c_str(), MajorVersionOf(systemFile.get()));
}

// The programs' first call holds every later bare-name load, the system's own
// included, to the system folder. Shown on a probe process, which keeps this
// program's search as it was.
TEST(SystemDlls, AfterTheFirstCallNoBareNameReachesTheProgramsFolder) {
    struct Case {
        const wchar_t* mode;
        DWORD loaded;
    };
    const Case cases[] = {
        {L"default", 1},  // without it, the program's folder gives the planted DLL
        {L"keep", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.mode));
        const test::Process probe =
            test::StartProcess(OwnFolder() + test::Widen(DLL_SEARCH_PROBE_EXE),
                               std::wstring(c.mode) + L" " + kPlanted);
        ASSERT_TRUE(probe.WaitForExit(60000));
        EXPECT_EQ(probe.ExitCode(), c.loaded);
    }
}

}  // namespace
