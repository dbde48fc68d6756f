#include <gtest/gtest.h>

#include <map>

#include "base/Handles.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/Watchdog.h"
#include "ui/Action.h"
#include "ui/Form.h"
#include "ui/Menu.h"

namespace {

// The main form's actions and tray menu, as the form declares them.
class MainMenu : public ::testing::Test {
protected:
    std::function<void()> Counting(const wchar_t* name) {
        return [this, name] { ++runs[name]; };
    }

    std::map<std::wstring, int> runs;
    // One component a line, as in the component table.
    // clang-format off
    Component form{nullptr, L"MainForm", ComponentKind::Form};
    ActionList actionList{&form, L"ActionList"};
    Action actionExit{&form, L"ActionExit", L"Exit", Counting(L"ActionExit")};
    Action actionOption{&form, L"ActionOption", L"Option", Counting(L"ActionOption")};
    Action actionAbout{&form, L"ActionAbout", L"About", Counting(L"ActionAbout")};
    Action actionHelp{&form, L"ActionHelp", L"Help", Counting(L"ActionHelp")};
    Action actionUpdate{&form, L"ActionUpdate", L"Update", Counting(L"ActionUpdate")};
    PopupMenu popupMenu{&form, L"PopupMenu"};
    MenuItem popupHelp{&form, popupMenu, L"PopupHelp", &actionHelp};
    MenuItem popupAbout{&form, popupMenu, L"PopupAbout", &actionAbout};
    MenuItem n1{&form, popupMenu, L"N1", nullptr, L"-"};
    MenuItem popupReset{&form, popupMenu, L"PopupReset", &actionOption, L"", true};
    MenuItem popupUpdate{&form, popupMenu, L"PopupUpdate", &actionUpdate};
    MenuItem n2{&form, popupMenu, L"N2", nullptr, L"-"};
    MenuItem popupExit{&form, popupMenu, L"PopupExit", &actionExit};
    // clang-format on
};

TEST_F(MainMenu, ActionCaptionReachesLinkedItemsAndSubscribers) {
    int notified = 0;
    int id = actionOption.Subscribe([&] { ++notified; });
    actionOption.SetCaption(L"Optionen");
    EXPECT_EQ(popupReset.Caption(), L"Optionen");
    EXPECT_EQ(notified, 1);
    // Only changes are passed on.
    actionOption.SetCaption(L"Optionen");
    EXPECT_EQ(notified, 1);
    actionOption.SetEnabled(false);
    EXPECT_EQ(notified, 2);
    EXPECT_FALSE(popupReset.Enabled());
    actionOption.Unsubscribe(id);
    actionOption.SetCaption(L"Options");
    EXPECT_EQ(notified, 1 + 1);
    EXPECT_EQ(popupReset.Caption(), L"Options");
    // Other items keep their own actions' captions.
    EXPECT_EQ(popupHelp.Caption(), L"Help");
}

TEST_F(MainMenu, SubscriberMayUnsubscribeAnotherDuringNotification) {
    int first = 0, second = 0;
    int secondId = 0;
    actionHelp.Subscribe([&] {
        ++first;
        actionHelp.Unsubscribe(secondId);
    });
    secondId = actionHelp.Subscribe([&] { ++second; });
    actionHelp.SetCaption(L"Hilfe");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(MainMenu, DisabledActionRunsNothing) {
    actionExit.SetEnabled(false);
    EXPECT_FALSE(actionExit.Execute());
    popupExit.Click();
    EXPECT_EQ(runs[L"ActionExit"], 0);

    actionExit.SetEnabled(true);
    EXPECT_TRUE(actionExit.Execute());
    popupExit.Click();
    EXPECT_EQ(runs[L"ActionExit"], 2);

    Action bare(&form, L"ActionBare", L"Bare");
    EXPECT_FALSE(bare.Execute());
}

TEST_F(MainMenu, ItemOwnCaptionStopsFollowingItsAction) {
    // Writing back the caption the item shows, as a language file without the
    // item's key does, keeps it linked.
    popupHelp.SetCaption(popupHelp.Caption());
    actionHelp.SetCaption(L"Hilfe");
    EXPECT_EQ(popupHelp.Caption(), L"Hilfe");

    popupHelp.SetCaption(L"Hilfe!");
    actionHelp.SetCaption(L"Aide");
    EXPECT_EQ(popupHelp.Caption(), L"Hilfe!");
    EXPECT_EQ(actionHelp.Caption(), L"Aide");

    // The item keeps running its action.
    popupHelp.Click();
    EXPECT_EQ(runs[L"ActionHelp"], 1);
}

struct MenuRow {
    std::wstring caption;  // empty for a separator
    bool isDefault;
    bool enabled;
};

std::vector<MenuRow> ReadMenu(HMENU menu) {
    std::vector<MenuRow> rows;
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = L"";
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 255;
        EXPECT_TRUE(GetMenuItemInfoW(menu, i, TRUE, &info));
        EXPECT_EQ(info.wID, static_cast<UINT>(i + 1));
        if (info.fType & MFT_SEPARATOR) {
            rows.push_back({L"", false, true});
        } else {
            rows.push_back(
                {text, (info.fState & MFS_DEFAULT) != 0, (info.fState & MFS_DISABLED) == 0});
        }
    }
    return rows;
}

void ExpectRows(const std::vector<MenuRow>& actual, const std::vector<MenuRow>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].caption, expected[i].caption);
        EXPECT_EQ(actual[i].isDefault, expected[i].isDefault);
        EXPECT_EQ(actual[i].enabled, expected[i].enabled);
    }
}

TEST_F(MainMenu, BuiltMenuShowsSeparatorsDefaultAndEnabledState) {
    EXPECT_EQ(popupMenu.Items().size(), 7u);
    EXPECT_EQ(popupMenu.DefaultItem(), &popupReset);
    EXPECT_TRUE(n1.IsSeparator());
    EXPECT_FALSE(popupHelp.IsSeparator());

    actionUpdate.SetEnabled(false);
    actionOption.SetCaption(L"Optionen");
    UniqueHMenu menu(popupMenu.BuildMenu());
    ASSERT_TRUE(menu);
    ExpectRows(ReadMenu(menu.get()), {
                                         {L"Help", false, true},
                                         {L"About", false, true},
                                         {L"", false, true},
                                         {L"Optionen", true, true},
                                         {L"Update", false, false},
                                         {L"", false, true},
                                         {L"Exit", false, true},
                                     });
    EXPECT_EQ(GetMenuDefaultItem(menu.get(), TRUE, 0), 3u);
}

TEST_F(MainMenu, DestroyedItemLeavesTheMenu) {
    {
        MenuItem extra(&form, popupMenu, L"PopupExtra", nullptr, L"Extra");
        EXPECT_EQ(popupMenu.Items().back(), &extra);
    }
    EXPECT_EQ(popupMenu.Items().back(), &popupExit);
    EXPECT_EQ(form.FindComponent(L"PopupExtra"), nullptr);
}

// A hidden form as the menu's owner window, and a watchdog that ends a menu that
// did not end by itself.
class MenuPopup : public MainMenu {
protected:
    void SetUp() override {
        owner.Create();
        ASSERT_NE(owner.Handle(), nullptr);
    }
    // Posted before the menu opens: the menu loop reads the thread's keyboard input.
    void PostKeys(std::initializer_list<WPARAM> keys) {
        for (WPARAM key : keys) {
            PostMessageW(owner.Handle(), WM_KEYDOWN, key, 1);
            if (key == VK_RETURN) PostMessageW(owner.Handle(), WM_CHAR, L'\r', 1);
            PostMessageW(owner.Handle(), WM_KEYUP, key, 0xC0000001);
        }
    }
    MenuItem* Show() {
        HWND ownerWindow = owner.Handle();
        Watchdog watchdog(20000, [ownerWindow] {
            if (HWND menuWindow = FindWindowW(L"#32768", nullptr))
                PostMessageW(menuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessageW(ownerWindow, WM_KEYDOWN, VK_ESCAPE, 0);
        });
        MenuItem* chosen = popupMenu.Popup(ownerWindow, POINT{200, 200});
        watchdog.Done();
        rescued = watchdog.Fired();
        return chosen;
    }

    // One component a line, as in the component table.
    // clang-format off
    Form owner{L"MenuOwner"};
    // clang-format on
    bool rescued = false;
};

TEST_F(MenuPopup, EscapeEndsTheMenuWithoutRunningAnything) {
    PostKeys({VK_ESCAPE});
    EXPECT_EQ(Show(), nullptr);
    EXPECT_FALSE(rescued) << "the menu did not end by itself";
    EXPECT_TRUE(runs.empty());
}

TEST_F(MenuPopup, ChosenItemRunsItsAction) {
    actionHelp.SetCaption(L"Hilfe");
    PostKeys({VK_DOWN, VK_RETURN});
    EXPECT_EQ(Show(), &popupHelp);
    EXPECT_FALSE(rescued) << "the menu did not end by itself";
    EXPECT_EQ(runs[L"ActionHelp"], 1);
    EXPECT_EQ(runs.size(), 1u);
}

// A hidden item is not in the built menu, and the items after it still run their own
// commands when chosen.
TEST_F(MenuPopup, HiddenItemIsLeftOutAndTheOthersKeepTheirCommands) {
    popupHelp.SetVisible(false);
    UniqueHMenu menu(popupMenu.BuildMenu());
    ASSERT_TRUE(menu);
    EXPECT_EQ(GetMenuItemCount(menu.get()), 6);
    wchar_t first[64] = L"";
    GetMenuStringW(menu.get(), 0, first, 64, MF_BYPOSITION);
    EXPECT_STREQ(first, L"About");
    PostKeys({VK_DOWN, VK_RETURN});
    EXPECT_EQ(Show(), &popupAbout);
    EXPECT_FALSE(rescued) << "the menu did not end by itself";
    EXPECT_EQ(runs[L"ActionAbout"], 1);
    EXPECT_EQ(runs.size(), 1u);
    popupHelp.Click();
    EXPECT_EQ(runs.count(L"ActionHelp"), 0u) << "a hidden item ran its command";
}

}  // namespace
