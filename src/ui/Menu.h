// Pop-up menus. The items keep their own state (caption, default, enabled, checked,
// action) and the Win32 menu is built from it each time the menu is shown, so a
// caption changed by a language file shows the next time the menu opens. An item
// may hold items of its own, shown as its submenu.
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
    // (of the menu or of a submenu) once the menu has closed. Returns the chosen item,
    // or nullptr when the menu was dismissed. Errors raised by the item's command
    // reach the caller.
    MenuItem* Popup(HWND owner, POINT screenPoint);

    // The Win32 menu as it would be shown; the caller owns it (wrap it in UniqueHMenu).
    // Every item, submenu items included, is numbered in the order the menu reads
    // from top to bottom with each submenu in place; its command identifier is that
    // number + 1, counted over hidden items too, which are left out.
    HMENU BuildMenu() const;
    // The item a command identifier of BuildMenu stands for, or nullptr.
    MenuItem* ItemForCommand(UINT command) const;

private:
    friend class MenuItem;
    std::vector<MenuItem*> AllItems() const;
    std::vector<MenuItem*> items_;
};

class MenuItem : public Component {
public:
    // The owner is the form (language files address the item in its section); the
    // item joins `menu` as its last item. An item with an action and no caption of
    // its own shows the action's caption.
    MenuItem(Component* owner, PopupMenu& menu, std::wstring name, Action* action,
             std::wstring caption = L"", bool isDefault = false);
    // An item of `parent`'s submenu, joining it as its last item; otherwise as above.
    MenuItem(Component* owner, MenuItem& parent, std::wstring name, Action* action,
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
    // The menu a top-level item is in; nullptr for a submenu's item.
    PopupMenu* Menu() const { return menu_; }
    // The item whose submenu holds this one, or nullptr.
    MenuItem* Parent() const { return parent_; }
    // The submenu's items from top to bottom; an item with any shows a submenu.
    const std::vector<MenuItem*>& Items() const { return items_; }
    // A mark beside the caption: a tick, or a bullet for one of a group of choices.
    bool Checked() const { return checked_; }
    void SetChecked(bool checked) { checked_ = checked; }
    bool RadioCheck() const { return radioCheck_; }
    void SetRadioCheck(bool radioCheck) { radioCheck_ = radioCheck; }
    // A hidden item is left out of the menu when it is built.
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

    // For items without an action.
    void SetOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }
    // Executes the linked action (or the item's own handler); nothing when disabled.
    void Click();

private:
    friend class PopupMenu;
    MenuItem(Component* owner, PopupMenu* menu, MenuItem* parent, std::wstring name, Action* action,
             std::wstring caption, bool isDefault);
    PopupMenu* menu_;
    MenuItem* parent_ = nullptr;
    std::vector<MenuItem*> items_;
    Action* action_;
    std::wstring caption_;
    bool ownCaption_;
    bool isDefault_;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    bool radioCheck_ = false;
    std::function<void()> onClick_;
};
