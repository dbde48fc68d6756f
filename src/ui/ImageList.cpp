#include "ui/ImageList.h"

ImageList::ImageList(Component* owner, std::wstring name, int firstResourceId, int count)
    : Component(owner, std::move(name), ComponentKind::ImageList) {
    // The size the notification area uses at this DPI: the frames carry 16 and 32 pixels.
    const int size = GetSystemMetrics(SM_CXSMICON);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    for (int i = 0; i < count; ++i) {
        HICON icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(firstResourceId + i),
                                                   IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        if (icon) icons_.emplace_back(icon);
    }
}

std::vector<UniqueHIcon> ImageList::CopyIcons() const {
    std::vector<UniqueHIcon> copies;
    for (const auto& icon : icons_) copies.emplace_back(CopyIcon(icon.get()));
    return copies;
}
