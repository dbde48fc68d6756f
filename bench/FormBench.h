// What the benchmark programs that host the real main form share: the clock and
// a figure's line (Clock.h), and a temporary installation folder
// with the settings the program measures with.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/Clock.h"
#include "foundation/Identity.h"
#include "foundation/Paths.h"
#include "tests/support/TestSupport.h"
#include "ui/Application.h"

namespace bench {

// The application set up and an installation folder of its own, whose settings
// file holds the given [Settings] lines, for as long as it lives.
class FormInstallation {
public:
    explicit FormInstallation(const std::string& settings) {
        Application::Instance().Initialize(
            {identity::ApplicationClass, identity::TarvelTitle, identity::FormClass});
        SetAppDirOverride(dir_.Path());
        test::CreateFolders(dir_ / L"Language\\");
        test::CreateFolders(dir_ / L"Music\\Info\\");
        test::CreateFolders(dir_ / L"Help\\");
        test::WriteFileBytes(GetSettingsFileName(), "[Settings]\r\n" + settings);
    }
    ~FormInstallation() { SetAppDirOverride(L""); }
    FormInstallation(const FormInstallation&) = delete;
    FormInstallation& operator=(const FormInstallation&) = delete;

private:
    test::TempDir dir_;
    test::BoxWatcher boxes_;  // a box (F4 taken by another program) must not stop us
};

}  // namespace bench
