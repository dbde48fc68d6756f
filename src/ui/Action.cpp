#include "ui/Action.h"

#include <algorithm>

ActionList::ActionList(Component* owner, std::wstring name)
    : Component(owner, std::move(name), ComponentKind::ActionList) {}

Action::Action(Component* owner, std::wstring name, std::wstring caption,
               std::function<void()> onExecute)
    : Component(owner, std::move(name), ComponentKind::Action),
      caption_(std::move(caption)),
      onExecute_(std::move(onExecute)) {}

void Action::SetCaption(const std::wstring& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    NotifyChanged();
}

void Action::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    NotifyChanged();
}

bool Action::Execute() {
    if (!enabled_ || !onExecute_) return false;
    // A copy: the handler may replace the handler it runs in.
    auto handler = onExecute_;
    handler();
    return true;
}

int Action::Subscribe(std::function<void()> changed) {
    int id = nextSubscriberId_++;
    subscribers_.emplace_back(id, std::move(changed));
    return id;
}

void Action::Unsubscribe(int id) {
    subscribers_.erase(std::remove_if(subscribers_.begin(), subscribers_.end(),
                                      [id](const auto& s) { return s.first == id; }),
                       subscribers_.end());
}

void Action::NotifyChanged() {
    // A subscriber may unsubscribe (or subscribe another) while we walk the list.
    auto snapshot = subscribers_;
    for (const auto& [id, changed] : snapshot) {
        bool stillSubscribed = std::any_of(subscribers_.begin(), subscribers_.end(),
                                           [id = id](const auto& s) { return s.first == id; });
        if (stillSubscribed && changed) changed();
    }
}
