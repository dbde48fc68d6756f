// A list of same-sized icons loaded from consecutive icon resources.
#pragma once

#include <vector>

#include "base/Handles.h"
#include "ui/Component.h"

class ImageList : public Component {
public:
    ImageList(Component* owner, std::wstring name, int firstResourceId, int count);

    int Count() const { return static_cast<int>(icons_.size()); }
    HICON Icon(int index) const { return icons_.at(index).get(); }
    // Copies for a component that keeps its own icons (the tray icon).
    std::vector<UniqueHIcon> CopyIcons() const;

private:
    std::vector<UniqueHIcon> icons_;
};
