// The F4 hot key: one registration at a time, WM_HOTKEY from a real key press.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/Identity.h"
#include "tests/support/TestSupport.h"
#include "ui/HotKey.h"

namespace {

struct HotKeyWindow {
    HWND window = nullptr;
    std::vector<WPARAM> ids;

    HotKeyWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TarvelHotKeyTestWindow";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                 wc.hInstance, this);
    }
    ~HotKeyWindow() { DestroyWindow(window); }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE)
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(
                                  reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        auto* self = reinterpret_cast<HotKeyWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && message == WM_HOTKEY) self->ids.push_back(wParam);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
};

TEST(HotKey, SecondRegistrationOfF4FailsUntilTheFirstIsGone) {
    HotKeyWindow one, two;
    HotKey first{identity::HotKeyAtom}, second{identity::HotKeyAtom};
    ASSERT_TRUE(first.Register(one.window));
    EXPECT_TRUE(first.Registered());
    EXPECT_EQ(first.Id(), GlobalFindAtomW(identity::HotKeyAtom));

    EXPECT_FALSE(second.Register(two.window));
    EXPECT_EQ(second.LastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    EXPECT_FALSE(second.Registered());

    first.Unregister();
    first.Unregister();
    EXPECT_NE(GlobalFindAtomW(identity::HotKeyAtom), 0) << "the atom stays";
    EXPECT_TRUE(second.Register(two.window));

    {
        HotKey scoped{identity::HotKeyAtom};
        second.Unregister();
        ASSERT_TRUE(scoped.Register(one.window));
    }
    EXPECT_TRUE(second.Register(two.window)) << "destruction releases the key";
}

TEST(HotKey, F4PressDeliversTheHotKeyMessageWithTheAtom) {
    HotKeyWindow target;
    HotKey key{identity::HotKeyAtom};
    ASSERT_TRUE(key.Register(target.window));
    test::Xdo("key F4");
    ASSERT_TRUE(test::PumpUntil([&] { return !target.ids.empty(); }, 10000));
    EXPECT_EQ(target.ids.front(), key.Id());

    // With a modifier it is another key.
    target.ids.clear();
    test::Xdo("key shift+F4");
    test::PumpFor(1000);
    EXPECT_TRUE(target.ids.empty());

    key.Unregister();
    test::Xdo("key F4");
    test::PumpFor(1000);
    EXPECT_TRUE(target.ids.empty());
}

}  // namespace
