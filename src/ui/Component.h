// The base of everything a form owns: a name (language files address components
// by it), an owner, a kind, and the components it owns in creation order.
#pragma once

#include <memory>
#include <string>
#include <vector>

enum class ComponentKind {
    Form,
    Label,
    Memo,
    Panel,
    CheckBox,
    RadioButton,
    RadioGroup,
    Button,
    Action,
    ActionList,
    PopupMenu,
    MenuItem,
    PageControl,
    TabSheet,
    Image,
    ImageList,
    ListBox,
    ComboBox,
    SpinEdit,
    TimeEdit,
    CheckListBox,
    StatusBar,
    ProgressBar,
    Timer,
    OpenDialog,
    SaveDialog,
    MediaPlayer,
    TrayIcon,
    KeyboardHook,
    MouseHook,
    // A program's own component, of a kind the library does not know.
    Custom,
};

class Component {
public:
    Component(Component* owner, std::wstring name, ComponentKind kind);
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    const std::wstring& Name() const { return name_; }
    ComponentKind Kind() const { return kind_; }
    Component* Owner() const { return owner_; }
    // Kind tests hold for descendants: a derived kind answers for its bases too.
    virtual bool IsKindOf(ComponentKind kind) const { return kind == kind_; }
    // Owned components in the order they were created.
    const std::vector<Component*>& Components() const { return components_; }
    Component* FindComponent(const std::wstring& name) const;

    // Expires when the component is destroyed: a component linked to another that
    // may die first (a button and its action) checks it before unlinking.
    std::weak_ptr<void> LifeToken() const { return alive_; }

private:
    std::shared_ptr<void> alive_ = std::make_shared<int>(0);
    Component* owner_;
    std::wstring name_;
    ComponentKind kind_;
    std::vector<Component*> components_;
};
