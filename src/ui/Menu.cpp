#include "ui/Menu.h"

#include <algorithm>

#include "base/Errors.h"
#include "base/Handles.h"

PopupMenu::PopupMenu(Component* owner, std::wstring name)
    : Component(owner, std::move(name), ComponentKind::PopupMenu) {}

PopupMenu::~PopupMenu() {
    for (MenuItem* item : items_) item->menu_ = nullptr;
}

MenuItem* PopupMenu::DefaultItem() const {
    for (MenuItem* item : items_)
        if (item->IsDefault()) return item;
    return nullptr;
}

namespace {

void AddInOrder(const std::vector<MenuItem*>& items, std::vector<MenuItem*>& all) {
    for (MenuItem* item : items) {
        all.push_back(item);
        AddInOrder(item->Items(), all);
    }
}

// One level of the menu; `all` numbers the items (see BuildMenu).
UniqueHMenu BuildLevel(const std::vector<MenuItem*>& items, const std::vector<MenuItem*>& all,
                       const std::wstring& menuName) {
    UniqueHMenu menu(CreatePopupMenu());
    ThrowLastErrorIf(!menu, L"Cannot create the menu " + menuName);
    UINT position = 0;
    for (const MenuItem* item : items) {
        if (!item->Visible()) continue;
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE;
        info.wID = static_cast<UINT>(std::find(all.begin(), all.end(), item) - all.begin() + 1);
        UniqueHMenu submenu;
        if (item->IsSeparator()) {
            info.fType = MFT_SEPARATOR;
        } else {
            info.fMask |= MIIM_STRING;
            info.fType = MFT_STRING | (item->RadioCheck() ? MFT_RADIOCHECK : 0);
            info.dwTypeData = const_cast<wchar_t*>(item->Caption().c_str());
            info.fState = (item->Enabled() ? MFS_ENABLED : MFS_DISABLED) |
                          (item->IsDefault() ? MFS_DEFAULT : 0) |
                          (item->Checked() ? MFS_CHECKED : 0);
            if (!item->Items().empty()) {
                submenu = BuildLevel(item->Items(), all, menuName);
                info.fMask |= MIIM_SUBMENU;
                info.hSubMenu = submenu.get();
            }
        }
        ThrowLastErrorIf(!InsertMenuItemW(menu.get(), position++, TRUE, &info),
                         L"Cannot create the menu " + menuName);
        // The menu destroys its submenus with itself.
        submenu.release();
    }
    return menu;
}

}  // namespace

std::vector<MenuItem*> PopupMenu::AllItems() const {
    std::vector<MenuItem*> all;
    AddInOrder(items_, all);
    return all;
}

HMENU PopupMenu::BuildMenu() const { return BuildLevel(items_, AllItems(), Name()).release(); }

MenuItem* PopupMenu::ItemForCommand(UINT command) const {
    const std::vector<MenuItem*> all = AllItems();
    return command == 0 || command > all.size() ? nullptr : all[command - 1];
}

MenuItem* PopupMenu::Popup(HWND owner, POINT screenPoint) {
    UniqueHMenu menu(BuildMenu());
    // Without the owner in front the menu stays open when the user clicks elsewhere.
    SetForegroundWindow(owner);
    UINT command = static_cast<UINT>(TrackPopupMenuEx(
        menu.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
        screenPoint.x, screenPoint.y, owner, nullptr));
    // Lets the owner's thread switch tasks properly the next time the menu opens.
    PostMessageW(owner, WM_NULL, 0, 0);
    // The menu loop dispatched messages: items may have come or gone meanwhile.
    MenuItem* chosen = ItemForCommand(command);
    if (!chosen) return nullptr;
    chosen->Click();
    return chosen;
}

MenuItem::MenuItem(Component* owner, PopupMenu& menu, std::wstring name, Action* action,
                   std::wstring caption, bool isDefault)
    : MenuItem(owner, &menu, nullptr, std::move(name), action, std::move(caption), isDefault) {
    menu.items_.push_back(this);
}

MenuItem::MenuItem(Component* owner, MenuItem& parent, std::wstring name, Action* action,
                   std::wstring caption, bool isDefault)
    : MenuItem(owner, nullptr, &parent, std::move(name), action, std::move(caption), isDefault) {
    parent.items_.push_back(this);
}

MenuItem::MenuItem(Component* owner, PopupMenu* menu, MenuItem* parent, std::wstring name,
                   Action* action, std::wstring caption, bool isDefault)
    : Component(owner, std::move(name), ComponentKind::MenuItem),
      menu_(menu),
      parent_(parent),
      action_(action),
      caption_(std::move(caption)),
      ownCaption_(!action || !caption_.empty()),
      isDefault_(isDefault) {}

MenuItem::~MenuItem() {
    for (MenuItem* item : items_) item->parent_ = nullptr;
    std::vector<MenuItem*>* items = parent_ ? &parent_->items_ : menu_ ? &menu_->items_ : nullptr;
    if (items) items->erase(std::remove(items->begin(), items->end(), this), items->end());
}

const std::wstring& MenuItem::Caption() const {
    return ownCaption_ ? caption_ : action_->Caption();
}

void MenuItem::SetCaption(const std::wstring& caption) {
    if (caption == Caption()) return;
    if (action_ && caption == action_->Caption()) {
        ownCaption_ = false;
        caption_.clear();
        return;
    }
    ownCaption_ = true;
    caption_ = caption;
}

bool MenuItem::Enabled() const { return enabled_ && (!action_ || action_->Enabled()); }

void MenuItem::Click() {
    if (!Enabled() || !visible_) return;
    if (action_) {
        action_->Execute();
    } else if (onClick_) {
        auto handler = onClick_;
        handler();
    }
}
