// Commands of a form. Buttons and menu items take caption, enabled state and
// command from their action; a change of caption or enabled state is passed on
// to whoever subscribed.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/Component.h"

class ActionList : public Component {
public:
    ActionList(Component* owner, std::wstring name);
};

class Action : public Component {
public:
    // The owner is the form: language files address the action in its section.
    Action(Component* owner, std::wstring name, std::wstring caption,
           std::function<void()> onExecute = {});

    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& caption);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    void SetOnExecute(std::function<void()> onExecute) { onExecute_ = std::move(onExecute); }
    // Runs the handler when the action is enabled and has one; says whether it ran.
    // Errors the handler raises reach the caller.
    bool Execute();

    // `changed` runs after every change of caption or enabled state.
    int Subscribe(std::function<void()> changed);
    void Unsubscribe(int id);

private:
    void NotifyChanged();

    std::wstring caption_;
    bool enabled_ = true;
    std::function<void()> onExecute_;
    std::vector<std::pair<int, std::function<void()>>> subscribers_;
    int nextSubscriberId_ = 1;
};
