#include <gtest/gtest.h>

#include <string>

#include "base/Numbers.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(ParseInteger, TakesDecimalAndHexadecimalTextOnly) {
    const int untouched = 12345;
    struct Case {
        const wchar_t* text;
        bool ok;
        int value;
    };
    const Case cases[] = {
        {L"0", true, 0},
        {L"42", true, 42},
        {L"+42", true, 42},
        {L"-5", true, -5},
        {L"2147483647", true, 2147483647},
        {L"-2147483648", true, -2147483647 - 1},
        {L"2147483648", false, untouched},
        {L"-2147483649", false, untouched},
        {L"99999999999", false, untouched},
        {L"0x1E", true, 30},
        {L"0X1e", true, 30},
        {L"0xFFFFFFFF", true, -1},
        {L"0x80000000", true, -2147483647 - 1},
        {L"-0x10", true, -16},
        {L"-0x80000000", true, -2147483647 - 1},
        {L"-0xFFFFFFFF", true, 1},
        {L"0x100000000", false, untouched},
        {L"0x", false, untouched},
        {L"0xG", false, untouched},
        {L"1E", false, untouched},
        {L"$1E", false, untouched},
        {L"", false, untouched},
        {L"-", false, untouched},
        {L" 2", false, untouched},
        {L"2 ", false, untouched},
        {L"12x", false, untouched},
        {L"1.5", false, untouched},
        {L"\x0661", false, untouched},  // digits of other scripts are not digits here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Narrow(c.text));
        int value = untouched;
        EXPECT_EQ(ParseInteger(c.text, value), c.ok);
        EXPECT_EQ(value, c.value);
    }
}

}  // namespace
