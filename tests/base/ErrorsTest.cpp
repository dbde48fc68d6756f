#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "base/Errors.h"
#include "tests/support/DebugLines.h"
#include "tests/support/TestSupport.h"

namespace {

std::wstring MessageOf(void (*thrower)()) {
    try {
        thrower();
    } catch (const TarvelError& e) {
        return e.Message();
    }
    return L"nothing thrown";
}

TEST(SystemErrors, CarryTheContextAndTheSystemTextOfTheCode) {
    struct Case {
        DWORD code;
        void (*thrower)();
        const wchar_t* context;
    };
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND,
         [] {
             SetLastError(ERROR_FILE_NOT_FOUND);
             ThrowLastError(L"Cannot create file C:\\x");
         },
         L"Cannot create file C:\\x"},
        {ERROR_ACCESS_DENIED, [] { ThrowSystemError(L"Cannot write file y", ERROR_ACCESS_DENIED); },
         L"Cannot write file y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_FALSE(SystemErrorText(c.code).empty());
        EXPECT_EQ(MessageOf(c.thrower), std::wstring(c.context) + L". " + SystemErrorText(c.code));
        // The same text where a caller hands it out instead of throwing.
        EXPECT_EQ(SystemErrorMessage(c.context, c.code), MessageOf(c.thrower));
    }
}

// The conditional forms throw exactly when the call failed, with the same text.
TEST(SystemErrors, TheConditionalFormsThrowOnlyOnFailure) {
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_NO_THROW(ThrowLastErrorIf(false, L"Cannot open a"));
    EXPECT_NO_THROW(ThrowIfWin32Error(ERROR_SUCCESS, L"Cannot open b"));
    EXPECT_EQ(MessageOf([] {
                  SetLastError(ERROR_ACCESS_DENIED);
                  ThrowLastErrorIf(true, std::wstring(L"Cannot open a"));
              }),
              L"Cannot open a. " + SystemErrorText(ERROR_ACCESS_DENIED));
    EXPECT_EQ(MessageOf([] { ThrowIfWin32Error(ERROR_FILE_NOT_FOUND, L"Cannot open b"); }),
              L"Cannot open b. " + SystemErrorText(ERROR_FILE_NOT_FOUND));
}

// A code the system has no text for is named by its number, every digit of it.
TEST(SystemErrors, ACodeWithoutTextIsNamedByItsNumber) {
    const struct {
        DWORD code;
        const wchar_t* text;
    } cases[] = {{0x2000FFFF, L"error 536936447"}, {0xFFFFFFFF, L"error 4294967295"}};
    for (const auto& c : cases) EXPECT_EQ(SystemErrorText(c.code), c.text) << c.code;
}

using test::DebugLines;

// The system texts of these codes are plain ASCII, as the debugger line carries them.
std::string Ascii(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(SwallowedErrors, LeaveOneDebugLineWithTheirContextAndText) {
    DebugLines debug;
    ASSERT_TRUE(debug.Listening());
    try {
        throw TarvelError(L"Cannot read C:\\Update.ini");
    } catch (const TarvelError&) {
        TraceSwallowedError(L"catalogue hash");
    }
    ASSERT_EQ(debug.lines.size(), 1u);
    EXPECT_EQ(debug.lines[0], "Tarvel: catalogue hash: Cannot read C:\\Update.ini\n");
}

// A failed call ignored on purpose, without an exception: one line with the system
// text of the last error, which stays as it was for whoever looks next, or of the
// code the call returned.
TEST(SwallowedErrors, AFailedCallLeavesOneDebugLineAndKeepsTheLastError) {
    DebugLines debug;
    ASSERT_TRUE(debug.Listening());
    for (const DWORD code : {DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_FILE_NOT_FOUND}}) {
        SCOPED_TRACE(code);
        const std::string expected =
            "Tarvel: music deletion: " + Ascii(SystemErrorText(code)) + "\n";
        SetLastError(code);
        TraceLastErrorIf(true, L"music deletion");
        EXPECT_EQ(GetLastError(), code);
        ASSERT_FALSE(debug.lines.empty());
        EXPECT_EQ(debug.lines.back(), expected);
        TraceIfWin32Error(code, L"music deletion");
        EXPECT_EQ(debug.lines.back(), expected);
    }
    ASSERT_EQ(debug.lines.size(), 4u);
    TraceLastErrorIf(false, L"music deletion");
    TraceIfWin32Error(ERROR_SUCCESS, L"music deletion");
    EXPECT_EQ(debug.lines.size(), 4u) << "a call that did not fail left a line";
}

}  // namespace
