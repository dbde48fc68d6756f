// The command lines Windows and Tarvel hand a screen saver, and when a mouse
// movement counts as the user coming back.
#include <gtest/gtest.h>

#include <cstdint>

#include "screensaver/SaverCommandLine.h"
#include "screensaver/SaverInput.h"

namespace {

HWND H(intptr_t value) { return reinterpret_cast<HWND>(value); }

struct CommandCase {
    const wchar_t* arguments;
    SaverMode mode;
    intptr_t window;
};

const CommandCase commandCases[] = {
    {L"", SaverMode::Configure, 0},           {L"   ", SaverMode::Configure, 0},
    {L"/S", SaverMode::FullScreen, 0},        {L"/s", SaverMode::FullScreen, 0},
    {L"-S", SaverMode::FullScreen, 0},        {L"  /s 123", SaverMode::FullScreen, 0},
    {L"/P 4242", SaverMode::Preview, 4242},   {L"/p:4242", SaverMode::Preview, 4242},
    {L"-p\t77", SaverMode::Preview, 77},      {L"/P", SaverMode::Nothing, 0},
    {L"/P 0", SaverMode::Nothing, 0},         {L"/P garbage", SaverMode::Nothing, 0},
    {L"/C", SaverMode::Configure, 0},         {L"/c:1234", SaverMode::Configure, 1234},
    {L"/C 1234", SaverMode::Configure, 1234}, {L"-c  :  99", SaverMode::Configure, 99},
    {L"/A 1234", SaverMode::Nothing, 0},      {L"/X", SaverMode::Configure, 0},
    {L"hello", SaverMode::Configure, 0},
};

TEST(SaverCommandLine, ReadsWhatWindowsAndTarvelPass) {
    for (const auto& c : commandCases) {
        SCOPED_TRACE(testing::Message() << "arguments \"" << c.arguments << "\"");
        const SaverCommand command = ParseSaverCommandLine(c.arguments);
        EXPECT_EQ(command.mode, c.mode);
        EXPECT_EQ(command.window, H(c.window));
    }
}

TEST(SaverCommandLine, WindowHandlesPrintedBy32And64BitCallersMeanTheSameWindow) {
    // A handle with its top bit set: a 32-bit caller prints it unsigned, a 64-bit
    // caller prints the sign-extended value, unsigned or signed.
    const HWND expected = H(static_cast<intptr_t>(static_cast<int32_t>(0xFFFF1234u)));
    EXPECT_EQ(WindowFromDecimal(L"4294906420"), expected);
    EXPECT_EQ(WindowFromDecimal(L"18446744073709490740"), expected);
    EXPECT_EQ(WindowFromDecimal(L"-60876"), expected);
    EXPECT_EQ(WindowFromDecimal(L"65554"), H(65554));
    EXPECT_EQ(WindowFromDecimal(L"x1"), nullptr);
}

struct MoveCase {
    const char* what;
    std::vector<POINT> moves;  // the start is (100, 100)
    bool ends;                 // after the last move
};

TEST(MouseMoveGate, EndsOnlyOnADeliberateMovement) {
    const MoveCase cases[] = {
        {"the first report, however far", {{400, 400}}, false},
        {"the first report, then far away", {{100, 100}, {400, 400}}, true},
        {"a nudge within the tolerance", {{100, 100}, {105, 104}, {94, 97}}, false},
        {"just at the tolerance", {{100, 100}, {108, 100}}, false},
        {"just beyond it", {{100, 100}, {106, 106}}, true},
        {"back to the start after a first far report", {{300, 300}, {101, 99}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MouseMoveGate gate(POINT{100, 100});
        bool ended = false;
        for (size_t i = 0; i < c.moves.size(); ++i) {
            ended = gate.EndsSaver(c.moves[i]);
            if (i + 1 < c.moves.size()) {
                ASSERT_FALSE(ended) << "move " << i;
            }
        }
        EXPECT_EQ(ended, c.ends);
    }
}

}  // namespace
