#include <gtest/gtest.h>

#include "foundation/WindowsVersion.h"

namespace {

struct VersionCase {
    DWORD platform, major, minor;
    const wchar_t* csd;
    int code;
};

TEST(WindowsVersion, ClassifiesEveryRowOfTheTable) {
    const VersionCase cases[] = {
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, L"", 0},  {VER_PLATFORM_WIN32_WINDOWS, 4, 10, L" A ", 2},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, L"", 1}, {VER_PLATFORM_WIN32_WINDOWS, 4, 10, L"A", 1},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, L"", 3}, {VER_PLATFORM_WIN32_WINDOWS, 4, 20, L"", -1},
        {VER_PLATFORM_WIN32_WINDOWS, 5, 0, L"", -1}, {VER_PLATFORM_WIN32_NT, 3, 51, L"", 4},
        {VER_PLATFORM_WIN32_NT, 4, 0, L"", 4},       {VER_PLATFORM_WIN32_NT, 5, 0, L"", 5},
        {VER_PLATFORM_WIN32_NT, 5, 1, L"", 6},       {VER_PLATFORM_WIN32_NT, 5, 2, L"", 7},
        {VER_PLATFORM_WIN32_NT, 6, 1, L"", 7},       {VER_PLATFORM_WIN32_NT, 10, 0, L"", 7},
        {VER_PLATFORM_WIN32s, 3, 10, L"", -1},       {7, 6, 1, L"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyWindowsVersion(c.platform, c.major, c.minor, c.csd), c.code)
            << c.platform << " " << c.major << "." << c.minor;
}

TEST(WindowsVersion, WineReportsALaterNtRelease) { EXPECT_EQ(GetWindowsVersion(), 7); }

}  // namespace
