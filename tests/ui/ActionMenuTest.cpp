#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "base/Handles.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/Watchdog.h"
#include "ui/Action.h"
#include "ui/Form.h"
#include "ui/Localize.h"
#include "ui/Menu.h"
#include "ui/TextSource.h"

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

// Posted before the menu opens: the menu loop reads the thread's keyboard input.
void PostMenuKeys(HWND owner, std::initializer_list<WPARAM> keys) {
    for (WPARAM key : keys) {
        PostMessageW(owner, WM_KEYDOWN, key, 1);
        if (key == VK_RETURN) PostMessageW(owner, WM_CHAR, L'\r', 1);
        PostMessageW(owner, WM_KEYUP, key, 0xC0000001);
    }
}

// Opens the menu; a watchdog ends a menu the keys did not end (`rescued` then).
MenuItem* ShowMenu(PopupMenu& menu, HWND owner, bool& rescued) {
    Watchdog watchdog(20000, [owner] {
        // Both levels may be open: each Escape closes one.
        for (int i = 0; i < 3; ++i)
            if (HWND menuWindow = FindWindowW(L"#32768", nullptr))
                PostMessageW(menuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageW(owner, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    MenuItem* chosen = menu.Popup(owner, POINT{200, 200});
    watchdog.Done();
    rescued = watchdog.Fired();
    return chosen;
}

// A hidden form as the menu's owner window, and a watchdog that ends a menu that
// did not end by itself.
class MenuPopup : public MainMenu {
protected:
    void SetUp() override {
        owner.Create();
        ASSERT_NE(owner.Handle(), nullptr);
    }
    void PostKeys(std::initializer_list<WPARAM> keys) { PostMenuKeys(owner.Handle(), keys); }
    MenuItem* Show() { return ShowMenu(popupMenu, owner.Handle(), rescued); }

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

// A tray menu whose first item holds a submenu of choices, on a hidden form that
// owns every component, as the main form's does.
class SubmenuPopup : public ::testing::Test {
protected:
    void SetUp() override {
        form.Create();
        ASSERT_NE(form.Handle(), nullptr);
    }
    std::function<void()> Counting(const wchar_t* name) {
        return [this, name] { ++runs[name]; };
    }
    void PostKeys(std::initializer_list<WPARAM> keys) { PostMenuKeys(form.Handle(), keys); }
    MenuItem* Show() { return ShowMenu(popupMenu, form.Handle(), rescued); }

    std::map<std::wstring, int> runs;
    bool rescued = false;
    // One component a line, as in the component table.
    // clang-format off
    Form form{L"MainForm"};
    Action actionExit{&form, L"ActionExit", L"Exit", Counting(L"ActionExit")};
    Action actionHour{&form, L"ActionHour", L"1 hour", Counting(L"ActionHour")};
    PopupMenu popupMenu{&form, L"PopupMenu"};
    MenuItem popupPause{&form, popupMenu, L"PopupPause", nullptr, L"Pause"};
    MenuItem pauseHalfHour{&form, popupPause, L"PauseHalfHour", nullptr, L"30 minutes"};
    MenuItem pauseHour{&form, popupPause, L"PauseHour", &actionHour};
    MenuItem pauseHidden{&form, popupPause, L"PauseHidden", nullptr, L"Hidden"};
    MenuItem pauseN1{&form, popupPause, L"PauseN1", nullptr, L"-"};
    MenuItem pauseTomorrow{&form, popupPause, L"PauseTomorrow", nullptr, L"Until tomorrow"};
    MenuItem pauseResume{&form, popupPause, L"PauseResume", nullptr, L"Until I resume"};
    MenuItem n1{&form, popupMenu, L"N1", nullptr, L"-"};
    MenuItem popupExit{&form, popupMenu, L"PopupExit", &actionExit};
    // clang-format on
};

struct SubmenuRow {
    std::wstring caption;  // empty for a separator
    UINT id;
    bool enabled;
    bool checked;
    bool radio;
    bool hasSubmenu;
};

std::vector<SubmenuRow> ReadLevel(HMENU menu) {
    std::vector<SubmenuRow> rows;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[256] = L"";
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
        info.dwTypeData = text;
        info.cch = 255;
        EXPECT_TRUE(GetMenuItemInfoW(menu, i, TRUE, &info));
        const bool separator = (info.fType & MFT_SEPARATOR) != 0;
        rows.push_back({separator ? L"" : text, info.wID, (info.fState & MFS_DISABLED) == 0,
                        (info.fState & MFS_CHECKED) != 0, (info.fType & MFT_RADIOCHECK) != 0,
                        info.hSubMenu != nullptr});
        EXPECT_EQ(info.hSubMenu, GetSubMenu(menu, i));
    }
    return rows;
}

void ExpectLevel(const std::vector<SubmenuRow>& actual, const std::vector<SubmenuRow>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].caption, expected[i].caption);
        EXPECT_EQ(actual[i].id, expected[i].id);
        EXPECT_EQ(actual[i].enabled, expected[i].enabled);
        EXPECT_EQ(actual[i].checked, expected[i].checked);
        EXPECT_EQ(actual[i].radio, expected[i].radio);
        EXPECT_EQ(actual[i].hasSubmenu, expected[i].hasSubmenu);
    }
}

TEST_F(SubmenuPopup, SubmenuShowsItsItemsWithStatesMarksAndCommandsInReadingOrder) {
    pauseHidden.SetVisible(false);
    pauseTomorrow.SetEnabled(false);
    for (MenuItem* item : popupPause.Items()) item->SetRadioCheck(true);
    pauseHour.SetChecked(true);
    EXPECT_EQ(pauseHour.Parent(), &popupPause);
    EXPECT_EQ(pauseHour.Menu(), nullptr);
    EXPECT_EQ(popupPause.Menu(), &popupMenu);

    UniqueHMenu menu(popupMenu.BuildMenu());
    ASSERT_TRUE(menu);
    // Numbered top to bottom with the submenu in place; the hidden item keeps its
    // number, so the items after it keep theirs whether it shows or not.
    ExpectLevel(ReadLevel(menu.get()), {
                                           {L"Pause", 1, true, false, false, true},
                                           {L"", 8, true, false, false, false},
                                           {L"Exit", 9, true, false, false, false},
                                       });
    HMENU submenu = GetSubMenu(menu.get(), 0);
    ASSERT_NE(submenu, nullptr);
    ExpectLevel(ReadLevel(submenu), {
                                        {L"30 minutes", 2, true, false, true, false},
                                        {L"1 hour", 3, true, true, true, false},
                                        {L"", 5, true, false, false, false},
                                        {L"Until tomorrow", 6, false, false, true, false},
                                        {L"Until I resume", 7, true, false, true, false},
                                    });
    const MenuItem* expected[] = {&popupPause, &pauseHalfHour, &pauseHour,   &pauseHidden,
                                  &pauseN1,    &pauseTomorrow, &pauseResume, &n1,
                                  &popupExit};
    for (UINT id = 1; id <= 9; ++id) EXPECT_EQ(popupMenu.ItemForCommand(id), expected[id - 1]);
    EXPECT_EQ(popupMenu.ItemForCommand(0), nullptr);
    EXPECT_EQ(popupMenu.ItemForCommand(10), nullptr);

    // The mark moves with the choice, and a disabled action greys its item.
    pauseHour.SetChecked(false);
    pauseResume.SetChecked(true);
    actionHour.SetEnabled(false);
    UniqueHMenu again(popupMenu.BuildMenu());
    ASSERT_TRUE(again);
    const auto rows = ReadLevel(GetSubMenu(again.get(), 0));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_FALSE(rows[1].checked);
    EXPECT_FALSE(rows[1].enabled);
    EXPECT_TRUE(rows[4].checked);
}

// The keyboard walks into the submenu as a user does; the menu returns the submenu
// item's command and its handler, or its action, runs once and nothing else does.
struct SubmenuChoice {
    std::vector<WPARAM> keys;
    const wchar_t* item;
    const wchar_t* runs;
};

TEST_F(SubmenuPopup, ChosenSubmenuItemRunsItsHandlerOrAction) {
    pauseHalfHour.SetOnClick(Counting(L"PauseHalfHour"));
    pauseResume.SetOnClick(Counting(L"PauseResume"));
    const SubmenuChoice choices[] = {
        {{VK_DOWN, VK_RIGHT, VK_RETURN}, L"PauseHalfHour", L"PauseHalfHour"},
        {{VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, L"PauseHour", L"ActionHour"},
        {{VK_DOWN, VK_RIGHT, VK_UP, VK_RETURN}, L"PauseResume", L"PauseResume"},
    };
    for (const SubmenuChoice& choice : choices) {
        SCOPED_TRACE(choice.item);
        runs.clear();
        // The last menu ended on the Return key's press: its character and release
        // are still queued and would end this one.
        MSG left{};
        while (PeekMessageW(&left, form.Handle(), WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
        }
        for (WPARAM key : choice.keys) PostKeys({key});
        MenuItem* chosen = Show();
        EXPECT_FALSE(rescued) << "the menu did not end by itself";
        EXPECT_EQ(chosen, form.FindComponent(choice.item));
        EXPECT_EQ(runs[choice.runs], 1);
        EXPECT_EQ(runs.size(), 1u);
    }
}

class Texts : public TextSource {
public:
    explicit Texts(std::map<std::wstring, std::wstring> keys) : keys_(std::move(keys)) {}
    std::wstring ReadText(const std::wstring& section, const std::wstring& key,
                          const std::wstring& def) const override {
        auto found = keys_.find(key);
        return section == L"MainForm" && found != keys_.end() ? found->second : def;
    }
    std::vector<std::wstring> SectionKeys(const std::wstring& section) const override {
        std::vector<std::wstring> names;
        if (section == L"MainForm")
            for (const auto& [key, value] : keys_) names.push_back(key);
        return names;
    }

private:
    std::map<std::wstring, std::wstring> keys_;
};

TEST_F(SubmenuPopup, LanguageFileNamesSubmenuItemsInTheFormsSection) {
    auto submenuCaptions = [this] {
        UniqueHMenu menu(popupMenu.BuildMenu());
        std::vector<std::wstring> captions;
        if (!menu) return captions;
        captions.push_back(ReadLevel(menu.get())[0].caption);
        for (const SubmenuRow& row : ReadLevel(GetSubMenu(menu.get(), 0)))
            captions.push_back(row.caption);
        return captions;
    };
    pauseHidden.SetVisible(false);
    EXPECT_EQ(submenuCaptions(), (std::vector<std::wstring>{L"Pause", L"30 minutes", L"1 hour", L"",
                                                            L"Until tomorrow", L"Until I resume"}));
    ApplyLanguage(form, Texts({{L"PopupPause.Caption", L"Pausieren"},
                               {L"PauseHalfHour.Caption", L"30 Minuten"},
                               {L"ActionHour.Caption", L"1 Stunde"},
                               {L"PauseTomorrow.Caption", L"Bis morgen"},
                               {L"PauseResume.Caption", L"Bis ich fortsetze"}}));
    EXPECT_EQ(submenuCaptions(),
              (std::vector<std::wstring>{L"Pausieren", L"30 Minuten", L"1 Stunde", L"",
                                         L"Bis morgen", L"Bis ich fortsetze"}));
    // The item without a caption of its own follows its action's.
    EXPECT_EQ(pauseHour.Caption(), L"1 Stunde");
}

TEST_F(SubmenuPopup, DestroyedItemsLeaveTheirSubmenuAndTheirParent) {
    {
        MenuItem extra(&form, popupPause, L"PauseExtra", nullptr, L"Extra");
        EXPECT_EQ(popupPause.Items().back(), &extra);
        EXPECT_EQ(popupMenu.ItemForCommand(8), &extra);
    }
    EXPECT_EQ(popupPause.Items().back(), &pauseResume);
    EXPECT_EQ(popupMenu.ItemForCommand(8), &n1);
    {
        auto parent = std::make_unique<MenuItem>(&form, popupMenu, L"PopupMore", nullptr, L"More");
        MenuItem child(&form, *parent, L"MoreChild", nullptr, L"Child");
        EXPECT_EQ(child.Parent(), parent.get());
        parent.reset();
        // The child stays usable on its own, in no menu.
        EXPECT_EQ(child.Parent(), nullptr);
        EXPECT_EQ(popupMenu.Items().back(), &popupExit);
        EXPECT_EQ(popupMenu.ItemForCommand(10), nullptr);
    }
}

}  // namespace
