// The message-box reader the other tests rely on tells the kinds apart.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "tests/support/MessageBoxes.h"

namespace {

TEST(MessageBoxReading, TellsIconsAndButtonsApart) {
    struct Case {
        UINT style;
        test::BoxIcon icon;
        test::BoxButtons buttons;
        int answer;  // what the watcher presses
    };
    const Case cases[] = {
        {MB_OK | MB_ICONERROR, test::BoxIcon::Error, test::OkButton, IDOK},
        {MB_OK | MB_ICONINFORMATION, test::BoxIcon::Information, test::OkButton, IDOK},
        {MB_YESNO | MB_ICONQUESTION, test::BoxIcon::Question, test::YesNoButtons, IDNO},
        {MB_OKCANCEL | MB_ICONWARNING, test::BoxIcon::Warning, {IDOK, IDCANCEL}, IDOK},
        {MB_OK, test::BoxIcon::None, test::OkButton, IDOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        test::BoxWatcher boxes;
        EXPECT_EQ(MessageBoxW(nullptr, L"Body text", L"Box caption", c.style), c.answer);
        const std::vector<test::BoxWatcher::Box> seen = boxes.Boxes();
        ASSERT_EQ(seen.size(), 1u);
        const auto& box = seen[0];
        EXPECT_EQ(box.caption, L"Box caption");
        EXPECT_EQ(box.text, L"Body text");
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_EQ(box.buttons, c.buttons);
    }
}

}  // namespace
