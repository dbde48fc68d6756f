// What every end-to-end fixture of the real Tarvel.exe begins with: a copy of the
// staged installation in a temporary folder, Tarvel started from it on Wine's
// desktop, and afterwards no Tarvel and no logon entry left behind.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Settings.h"
#include "TestSupport.h"

namespace test {

class TarvelDesktopTest : public ::testing::Test {
protected:
    void SetUp() override { CopyInstallation(dir); }
    void TearDown() override {
        tarvel.Kill();
        // Tarvel writes it as it ends; the next test starts without it.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, RunKeyPath, L"Tarvel.exe");
    }
    std::wstring SettingsPath() const { return UserSettingsFile(dir.Path()); }
    // Writes the settings file as given, starts Tarvel and waits for its window
    // and its tray icon.
    void Launch(const std::string& settingsFile) {
        WriteFileBytes(SettingsPath(), settingsFile);
        tarvel = StartProcess(dir / L"Tarvel.exe");
        ASSERT_TRUE(tarvel.handle);
        ASSERT_NE(WaitForTarvelWindow(tarvel.id), nullptr);
        ASSERT_TRUE(WaitUntil([&] { return TrayPicture() != emptyTray; }, 15000)) << "no tray icon";
    }

    TempDir dir;
    Process tarvel;
    std::string emptyTray = TrayPicture();
};

}  // namespace test
