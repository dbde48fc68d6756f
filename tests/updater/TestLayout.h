// An installation laid out in a temporary folder for the window-free update tests:
// the folders made, the system's screen-saver folder standing in as System\.
#pragma once

#include "tests/support/TestSupport.h"
#include "updater/CatalogueEvaluation.h"

namespace test {
inline InstallationLayout MakeLayout(const TempDir& dir) {
    for (const wchar_t* folder : {L"Language\\", L"Music\\", L"Help\\", L"System\\"})
        CreateFolders(dir / folder);
    return {dir / L"",       dir / L"Language\\", dir / L"Music\\", dir / L"Music\\Info\\",
            dir / L"Help\\", dir / L"System\\"};
}
}  // namespace test
