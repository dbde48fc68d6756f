#include <gtest/gtest.h>

#include <string>

#include "foundation/Identity.h"
#include "tests/support/TestSupport.h"

namespace {

// Installed Updaters and setup programs of earlier versions look for these exact
// names: the one place they are written a second time, to hold them still.
TEST(Identity, NamesStayWhatInstalledProgramsLookFor) {
    struct Case {
        const wchar_t* value;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {identity::ApplicationClass, L"TApplication"},
        {identity::TarvelTitle, L"Tarvel"},
        {identity::UpdaterTitle, L"Updater"},
        {identity::TarvelMutex, L"Tarvel 3"},
        {identity::UpdaterMutex, L"Updater"},
        {identity::ScreenSaverMutex, L"Tarvel Screen Saver"},
        {identity::FormClass, L"TarvelForm"},
        {identity::MainFormCaption, L"Tarvel 3"},
        {identity::HotKeyAtom, L"TarvelHotKey"},
        {identity::ProductName, L"Tarvel 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(std::wstring(c.value), c.expected);
}

}  // namespace
