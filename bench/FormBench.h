// What the benchmark programs that host the real main form share: the clock
// (Clock.h), a figure's line, and a temporary installation folder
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

// "name min median max", in milliseconds.
inline void PrintFigure(const char* name, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    std::printf("%s %.1f %.1f %.1f\n", name, values.front(), median, values.back());
}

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
