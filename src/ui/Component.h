// The base of everything a form owns: a name (language files address components
// by it), an owner, a kind, and the components it owns in creation order.
#pragma once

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
    CheckListBox,
    StatusBar,
    ProgressBar,
    Timer,
    OpenDialog,
    MediaPlayer,
    TrayIcon,
    KeyboardHook,
    MouseHook,
    VersionInfo,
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

private:
    Component* owner_;
    std::wstring name_;
    ComponentKind kind_;
    std::vector<Component*> components_;
};
