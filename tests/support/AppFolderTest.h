// A test whose installation folder is a fresh temporary one with a Language\ folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/Paths.h"
#include "tests/support/Files.h"

namespace test {

class AppFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetAppDirOverride(dir.Path());
        CreateFolders(dir / L"Language\\");
    }
    void TearDown() override { SetAppDirOverride(L""); }
    // Writes Language\<name>.ini with the bytes given (ANSI text or junk).
    void WriteLanguage(const std::wstring& name, const std::string& text) {
        WriteFileBytes(dir / L"Language\\" + name + L".ini", text);
    }

    TempDir dir;
};

}  // namespace test
