#include "ui/Localize.h"

#include <optional>
#include <vector>

#include "base/Numbers.h"
#include "ui/Action.h"
#include "ui/Control.h"
#include "ui/Form.h"
#include "ui/Menu.h"
#include "ui/StdControls.h"

namespace {

class LanguageSection {
public:
    LanguageSection(const TextSource& source, std::wstring section)
        : source_(source), section_(std::move(section)) {}

    // A key read by name (any letter case); the current text when it is missing.
    std::wstring Read(const std::wstring& key, const std::wstring& current) const {
        return source_.ReadText(section_, key, current);
    }
    int ReadInteger(const std::wstring& key, int current) const {
        int value;
        return ParseInteger(Read(key, L""), value) ? value : current;
    }
    // Values of every key whose name contains `part` (letter case counts), in the
    // order of the source.
    std::vector<std::wstring> ValuesOfKeysContaining(const std::wstring& part) const {
        if (!keys_) keys_ = source_.SectionKeys(section_);
        std::vector<std::wstring> values;
        for (const auto& key : *keys_)
            if (key.find(part) != std::wstring::npos) values.push_back(Read(key, L""));
        return values;
    }

private:
    const TextSource& source_;
    std::wstring section_;
    mutable std::optional<std::vector<std::wstring>> keys_;
};

void ApplyCaption(const LanguageSection& texts, Control& control) {
    control.SetCaption(texts.Read(control.Name() + L".Caption", control.Caption()));
}

void ApplyMemoLines(const LanguageSection& texts, Memo& memo) {
    memo.SetFontColor(clr::Navy);
    std::wstring kept = memo.Text();
    memo.Clear();
    std::vector<std::wstring> lines = texts.ValuesOfKeysContaining(memo.Name() + L".Line");
    if (lines.empty())
        memo.SetText(kept);
    else
        memo.SetLines(std::move(lines));
}

void ApplyPictureHint(const LanguageSection& texts, Control& picture) {
    std::vector<std::wstring> parts = texts.ValuesOfKeysContaining(picture.Name() + L".Hint");
    if (parts.empty()) return;
    std::wstring hint = picture.Hint();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) hint += L'\r';
        hint += parts[i];
    }
    picture.SetHint(hint);
}

}  // namespace

void ApplyLanguage(Form& form, const TextSource& source) {
    const std::wstring& formName = form.Name();
    LanguageSection texts(source, formName);

    form.SetCaption(texts.Read(formName + L".Caption", form.Caption()));
    form.SetFontName(texts.Read(formName + L".Font.Name", form.FontName()));
    form.SetFontSize(texts.ReadInteger(formName + L".Font.Size", form.FontSize()));

    // Every test is made for every component; a kind test holds for descendants.
    const std::vector<Component*> components = form.Components();
    for (Component* component : components) {
        const std::wstring& name = component->Name();
        auto* control = dynamic_cast<Control*>(component);
        if (component->IsKindOf(ComponentKind::Label) && control) {
            ApplyCaption(texts, *control);
            control->SetHint(texts.Read(name + L".Hint", control->Hint()));
        }
        if (component->IsKindOf(ComponentKind::Memo))
            if (auto* memo = dynamic_cast<Memo*>(component)) ApplyMemoLines(texts, *memo);
        if (component->IsKindOf(ComponentKind::Panel) && control) ApplyCaption(texts, *control);
        if (component->IsKindOf(ComponentKind::CheckBox) && control) ApplyCaption(texts, *control);
        if (component->IsKindOf(ComponentKind::RadioButton) && control)
            ApplyCaption(texts, *control);
        if (component->IsKindOf(ComponentKind::Action))
            if (auto* action = dynamic_cast<Action*>(component))
                action->SetCaption(texts.Read(name + L".Caption", action->Caption()));
        if (component->IsKindOf(ComponentKind::MenuItem))
            if (auto* item = dynamic_cast<MenuItem*>(component))
                item->SetCaption(texts.Read(name + L".Caption", item->Caption()));
        if (component->IsKindOf(ComponentKind::TabSheet) && control) ApplyCaption(texts, *control);
        if (component->IsKindOf(ComponentKind::RadioGroup) && control)
            ApplyCaption(texts, *control);
        if (component->IsKindOf(ComponentKind::Image) && control) ApplyPictureHint(texts, *control);
    }
}
