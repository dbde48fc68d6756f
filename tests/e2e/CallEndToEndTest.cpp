// The real Tarvel.exe and a call: Windows records in the current user's registry
// which program uses the microphone, and under Wine that registry is real and
// shared with the test. The test writes such an entry as Windows would.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "foundation/Meetings.h"
#include "tests/support/DesktopTest.h"
#include "tests/support/Registry.h"
#include "tests/support/TestSupport.h"

namespace {

const std::wstring kRestHint = L"Tarvel - Have a rest!";
const std::wstring kCallHint = L"Tarvel - The rest waits for the call to end.";

bool TrayChangesWithin(int ms) {
    const std::string first = test::TrayPicture();
    return test::WaitUntil([&] { return test::TrayPicture() != first; }, ms);
}

// The consent store's name for a desktop program: its path with '#' for '\'.
std::wstring EntryName(std::wstring path) {
    for (wchar_t& c : path)
        if (c == L'\\') c = L'#';
    return path;
}

// Some program of the user's, not Tarvel's.
std::wstring CallProgram() {
    return L"C:\\TarvelTests\\Call-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
}

class CallOnDesktop : public test::TarvelDesktopTest {
protected:
    void SetUp() override {
        TarvelDesktopTest::SetUp();
        test::Xdo("mousemove 400 300");
    }
    void Run(const std::string& settings) { Launch("[Settings]\r\nAutoUpdate=0\r\n" + settings); }
    // A program takes the microphone now, as Windows records it; the key goes with
    // the test, whatever its end.
    void CallStarts(const std::wstring& program) {
        call = std::make_unique<test::TestKey>(
            HKEY_CURRENT_USER,
            std::wstring(ConsentStorePath) + L"\\microphone\\NonPackaged\\" + EntryName(program));
        start = test::FileTimeNow();
        test::WriteRegistryValue(call->get(), L"", L"LastUsedTimeStart", REG_QWORD,
                                 test::QwordBytes(start));
        test::WriteRegistryValue(call->get(), L"", L"LastUsedTimeStop", REG_QWORD,
                                 test::QwordBytes(0));
    }
    // The program lets the microphone go.
    void CallEnds() {
        test::WriteRegistryValue(call->get(), L"", L"LastUsedTimeStop", REG_QWORD,
                                 test::QwordBytes(std::max(test::FileTimeNow(), start + 1)));
    }
    // Tarvel rests: its hint says so and the icon stands still.
    void ExpectResting() {
        ASSERT_TRUE(tarvel.Running()) << "Tarvel ended";
        ASSERT_EQ(test::HoverTrayHint(kRestHint, 15000), kRestHint) << "the rest did not start";
        ASSERT_TRUE(test::PointerLeavesTray()) << "the hint stays";
        ASSERT_FALSE(TrayChangesWithin(2500)) << "the icon moves during the rest";
    }

    // Tarvel ends and its call with it; the tray is empty again.
    void Restart() {
        ASSERT_TRUE(test::PointerLeavesTray());
        tarvel.Kill();
        call.reset();
        emptyTray = test::EmptyTrayPicture();
    }

    std::unique_ptr<test::TestKey> call;
    uint64_t start = 0;
};

TEST_F(CallOnDesktop, ACallHoldsTheRestUntilTheMicrophoneIsLetGo) {
    CallStarts(CallProgram());
    ASSERT_NO_FATAL_FAILURE(Run("WorkPeriod=0\r\nRestPeriod=1\r\nAlertMethod=9\r\n"));
    // The rest is due at the first tick, and held...
    const std::wstring hint = test::HoverTrayHint(L"Tarvel - The rest waits", 15000);
    test::Screenshot("tray-rest-held-for-call");
    EXPECT_EQ(hint, kCallHint) << test::Narrow(hint);
    ASSERT_TRUE(test::PointerLeavesTray());
    // ...the icon goes on moving...
    EXPECT_TRUE(TrayChangesWithin(3000)) << "the rest started in the call";
    // ...and the rest starts once the call has ended.
    CallEnds();
    ASSERT_NO_FATAL_FAILURE(ExpectResting());
}

// Tarvel's own entry (the alert's music could one day take the device) is no call,
// nor is any call with the setting off; the same Tarvel held for another program's.
TEST_F(CallOnDesktop, TarvelsOwnEntryAndACallWithTheSettingOffHoldNothing) {
    const std::string settings = "WorkPeriod=0\r\nRestPeriod=1\r\nAlertMethod=9\r\n";
    CallStarts(CallProgram());
    ASSERT_NO_FATAL_FAILURE(Run(settings));
    ASSERT_EQ(test::HoverTrayHint(L"Tarvel - The rest waits", 15000), kCallHint);
    // The icon moves while it waits: a still one below means the rest began.
    ASSERT_TRUE(test::PointerLeavesTray());
    EXPECT_TRUE(TrayChangesWithin(3000)) << "the rest started in the call";
    ASSERT_NO_FATAL_FAILURE(Restart());

    CallStarts(dir / L"Tarvel.exe");
    ASSERT_NO_FATAL_FAILURE(Run(settings));
    ASSERT_NO_FATAL_FAILURE(ExpectResting());
    ASSERT_NO_FATAL_FAILURE(Restart());

    CallStarts(CallProgram());
    ASSERT_NO_FATAL_FAILURE(Run(settings + "HoldForMeetings=0\r\n"));
    ASSERT_NO_FATAL_FAILURE(ExpectResting());
}

}  // namespace
