// Pop-up menus. The items keep their own state (caption, default, enabled, action)
// and the Win32 menu is built from it each time the menu is shown, so a caption
// changed by a language file shows the next time the menu opens.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/Action.h"
#include "ui/Component.h"

class MenuItem;

class PopupMenu : public Component {
public:
    PopupMenu(Component* owner, std::wstring name);
    ~PopupMenu() override;

    // Items from top to bottom, in the order they were created.
    const std::vector<MenuItem*>& Items() const { return items_; }
    // The first item marked as default (shown in bold), or nullptr.
    MenuItem* DefaultItem() const;

    // Shows the menu at a screen point for an owner window and runs the chosen item
    // once the menu has closed. Returns the chosen item, or nullptr when the menu
    // was dismissed. Errors raised by the item's command reach the caller.
    MenuItem* Popup(HWND owner, POINT screenPoint);

    // The Win32 menu as it would be shown; the caller owns it (wrap it in UniqueHMenu).
    // Command identifiers are the item's index + 1; hidden items are left out.
    HMENU BuildMenu() const;

private:
    friend class MenuItem;
    std::vector<MenuItem*> items_;
};

class MenuItem : public Component {
public:
    // The owner is the form (language files address the item in its section); the
    // item joins `menu` as its last item. An item with an action and no caption of
    // its own shows the action's caption.
    MenuItem(Component* owner, PopupMenu& menu, std::wstring name, Action* action,
             std::wstring caption = L"", bool isDefault = false);
    ~MenuItem() override;

    // Its own caption once one was set, otherwise its action's.
    const std::wstring& Caption() const;
    // Setting the caption the item already shows changes nothing, and setting its
    // action's caption makes it follow the action again: reading the current caption
    // and writing it back (as a language file without the key does) must not cut
    // the item loose from its action.
    void SetCaption(const std::wstring& caption);
    bool IsSeparator() const { return Caption() == L"-"; }
    bool IsDefault() const { return isDefault_; }
    void SetDefault(bool isDefault) { isDefault_ = isDefault; }
    Action* LinkedAction() const { return action_; }
    // Disabled when the item itself or its action is.
    bool Enabled() const;
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    PopupMenu* Menu() const { return menu_; }
    // A hidden item is left out of the menu when it is built.
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

    // For items without an action.
    void SetOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }
    // Executes the linked action (or the item's own handler); nothing when disabled.
    void Click();

private:
    friend class PopupMenu;
    PopupMenu* menu_;
    Action* action_;
    std::wstring caption_;
    bool ownCaption_;
    bool isDefault_;
    bool enabled_ = true;
    bool visible_ = true;
    std::function<void()> onClick_;
};
