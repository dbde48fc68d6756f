#include "ui/Component.h"

#include <algorithm>

Component::Component(Component* owner, std::wstring name, ComponentKind kind)
    : owner_(owner), name_(std::move(name)), kind_(kind) {
    if (owner_) owner_->components_.push_back(this);
}

Component::~Component() {
    if (owner_) {
        auto& list = owner_->components_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    // Owned components are members of their owner and die with it; forget them.
    for (Component* c : components_) c->owner_ = nullptr;
}

Component* Component::FindComponent(const std::wstring& name) const {
    for (Component* c : components_)
        if (_wcsicmp(c->Name().c_str(), name.c_str()) == 0) return c;
    return nullptr;
}
