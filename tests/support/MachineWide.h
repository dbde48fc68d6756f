// A Tarvel installed for the whole machine, as a test sees it: the marker's answer
// decided and the user's own folders in a fresh temporary folder, put back after.
#pragma once

#include <string>

#include "foundation/Paths.h"
#include "tests/support/Files.h"

namespace test {

class MachineWideScope {
public:
    explicit MachineWideScope(bool machineWide = true) {
        SetMachineWideOverride(machineWide);
        SetUserDirsOverride(Roaming(), Local());
    }
    ~MachineWideScope() {
        SetMachineWideOverride(std::nullopt);
        SetUserDirsOverride(L"", L"");
    }
    MachineWideScope(const MachineWideScope&) = delete;
    MachineWideScope& operator=(const MachineWideScope&) = delete;

    // Stand-ins for %APPDATA%\Tarvel\ and %LOCALAPPDATA%\Tarvel\; neither exists at first.
    std::wstring Roaming() const { return users_ / L"Roaming\\Tarvel\\"; }
    std::wstring Local() const { return users_ / L"Local\\Tarvel\\"; }

private:
    TempDir users_;
};

}  // namespace test
