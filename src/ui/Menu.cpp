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

HMENU PopupMenu::BuildMenu() const {
    UniqueHMenu menu(CreatePopupMenu());
    ThrowLastErrorIf(!menu, L"Cannot create the menu " + Name());
    UINT position = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        const MenuItem& item = *items_[i];
        if (!item.Visible()) continue;
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE;
        info.wID = static_cast<UINT>(i + 1);
        if (item.IsSeparator()) {
            info.fType = MFT_SEPARATOR;
        } else {
            info.fMask |= MIIM_STRING;
            info.fType = MFT_STRING;
            info.dwTypeData = const_cast<wchar_t*>(item.Caption().c_str());
            info.fState = (item.Enabled() ? MFS_ENABLED : MFS_DISABLED) |
                          (item.IsDefault() ? MFS_DEFAULT : 0);
        }
        ThrowLastErrorIf(!InsertMenuItemW(menu.get(), position++, TRUE, &info),
                         L"Cannot create the menu " + Name());
    }
    return menu.release();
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
    if (command == 0 || command > items_.size()) return nullptr;
    MenuItem* chosen = items_[command - 1];
    chosen->Click();
    return chosen;
}

MenuItem::MenuItem(Component* owner, PopupMenu& menu, std::wstring name, Action* action,
                   std::wstring caption, bool isDefault)
    : Component(owner, std::move(name), ComponentKind::MenuItem),
      menu_(&menu),
      action_(action),
      caption_(std::move(caption)),
      ownCaption_(!action || !caption_.empty()),
      isDefault_(isDefault) {
    menu.items_.push_back(this);
}

MenuItem::~MenuItem() {
    if (!menu_) return;
    auto& items = menu_->items_;
    items.erase(std::remove(items.begin(), items.end(), this), items.end());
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
