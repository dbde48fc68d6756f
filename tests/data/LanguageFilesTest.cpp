// Every shipped language file against the forms it translates: a key must name
// something the form applies (a translator's typo changes nothing and goes
// unnoticed otherwise), and every text a user can see must have its key (or
// that text stays English in the translation).
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "about/FormAbout.h"
#include "foundation/FileSystem.h"
#include "foundation/LanguageFile.h"
#include "foundation/Messages.h"
#include "foundation/Paths.h"
#include "options/FormOption.h"
#include "reminder/FormMain.h"
#include "statistics/FormStatistics.h"
#include "tests/support/TestSupport.h"
#include "ui/Action.h"
#include "ui/Localize.h"
#include "ui/Menu.h"
#include "ui/StdControls.h"
#include "updater/FormUpdate.h"

namespace {

std::wstring Lower(std::wstring text) {
    for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

bool StartsWith(const std::wstring& text, const std::wstring& start) {
    return text.compare(0, start.size(), start) == 0;
}

// What one form's section may hold and must hold.
class SectionRules {
public:
    explicit SectionRules(std::wstring form) : form_(std::move(form)) {
        Allow(form_ + L".Caption");
        Allow(form_ + L".Font.Name");
        Allow(form_ + L".Font.Size");
    }

    const std::wstring& Form() const { return form_; }

    // Keys read by name, in any letter case.
    void Allow(const std::wstring& key) { byName_.push_back(Lower(key)); }
    // Keys found by a case-sensitive search (memo lines, picture hints).
    void AllowLines(const std::wstring& part) { lineParts_.push_back(part); }
    // A shown text: the section needs a key read by name...
    void RequireKey(const std::wstring& key, const std::wstring& text) {
        required_.push_back({key, false, text});
    }
    // ...or at least one line key.
    void RequireLines(const std::wstring& part, const std::wstring& text) {
        required_.push_back({part, true, text});
    }

    // The caption, hint, line and picture-hint keys of one component, by the same
    // kind tests that apply a language to a form.
    void AddComponent(const Component& component, bool shown) {
        const std::wstring& name = component.Name();
        const auto* control = dynamic_cast<const Control*>(&component);
        const bool captioned = component.IsKindOf(ComponentKind::Label) ||
                               component.IsKindOf(ComponentKind::Panel) ||
                               component.IsKindOf(ComponentKind::CheckBox) ||
                               component.IsKindOf(ComponentKind::RadioButton) ||
                               component.IsKindOf(ComponentKind::TabSheet) ||
                               component.IsKindOf(ComponentKind::RadioGroup);
        if (captioned && control) {
            Allow(name + L".Caption");
            if (!control->Caption().empty()) RequireKey(name + L".Caption", control->Caption());
        }
        if (component.IsKindOf(ComponentKind::Label) && control) {
            Allow(name + L".Hint");
            if (!control->Hint().empty()) RequireKey(name + L".Hint", control->Hint());
        }
        if (component.IsKindOf(ComponentKind::Memo))
            if (const auto* memo = dynamic_cast<const Memo*>(&component)) {
                AllowLines(name + L".Line");
                if (!memo->Text().empty()) RequireLines(name + L".Line", memo->Text());
            }
        if (component.IsKindOf(ComponentKind::Image) && control) {
            AllowLines(name + L".Hint");
            if (!control->Hint().empty()) RequireLines(name + L".Hint", control->Hint());
        }
        if (component.IsKindOf(ComponentKind::Action))
            if (const auto* action = dynamic_cast<const Action*>(&component)) {
                Allow(name + L".Caption");
                if (shown && !action->Caption().empty())
                    RequireKey(name + L".Caption", action->Caption());
            }
        if (component.IsKindOf(ComponentKind::MenuItem))
            if (const auto* item = dynamic_cast<const MenuItem*>(&component)) {
                Allow(name + L".Caption");
                // A linked item shows its action's caption, which has its own key.
                if (!item->LinkedAction() && !item->IsSeparator() && !item->Caption().empty())
                    RequireKey(name + L".Caption", item->Caption());
            }
    }

    // Problems of one section, given its key names in file order.
    std::vector<std::wstring> Check(const std::vector<std::wstring>& keys) const {
        std::vector<std::wstring> problems;
        for (const auto& key : keys)
            if (!Allowed(key)) problems.push_back(L"names nothing of the form: " + key);
        for (const auto& r : required_) {
            const bool present =
                std::any_of(keys.begin(), keys.end(), [&](const std::wstring& key) {
                    return r.lines ? StartsWith(key, r.key) : Lower(key) == Lower(r.key);
                });
            if (!present)
                problems.push_back(L"no key for \"" + r.text + L"\": " + r.key +
                                   (r.lines ? L"N" : L""));
        }
        return problems;
    }

private:
    bool Allowed(const std::wstring& key) const {
        if (std::find(byName_.begin(), byName_.end(), Lower(key)) != byName_.end()) return true;
        return std::any_of(lineParts_.begin(), lineParts_.end(),
                           [&](const std::wstring& part) { return StartsWith(key, part); });
    }

    struct Required {
        std::wstring key;
        bool lines;
        std::wstring text;
    };
    std::wstring form_;
    std::vector<std::wstring> byName_;
    std::vector<std::wstring> lineParts_;
    std::vector<Required> required_;
};

// A form's rules from its real components. An action is shown when a button or
// menu item takes its caption; the others (run by code alone) need no key.
SectionRules RulesOf(const Form& form) {
    SectionRules rules(form.Name());
    rules.RequireKey(form.Name() + L".Caption", form.Caption());
    std::vector<const Action*> shownActions;
    for (const Component* c : form.Components()) {
        if (const auto* button = dynamic_cast<const Button*>(c))
            shownActions.push_back(button->LinkedAction());
        if (const auto* item = dynamic_cast<const MenuItem*>(c))
            shownActions.push_back(item->LinkedAction());
    }
    for (const Component* c : form.Components()) {
        const bool shown =
            std::find(shownActions.begin(), shownActions.end(), c) != shownActions.end();
        rules.AddComponent(*c, shown);
    }
    return rules;
}

class ShippedLanguages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The source's data folder stands in for an installation folder: its
        // Language\ holds the shipped files.
        dataDir_ =
            new std::wstring(test::UnixToWindowsPath(test::EnvVar(L"TARVEL_SOURCE")) + L"\\data\\");
    }
    static void TearDownTestSuite() {
        delete dataDir_;
        dataDir_ = nullptr;
    }
    void SetUp() override {
        ASSERT_FALSE(test::EnvVar(L"TARVEL_SOURCE").empty()) << "run through ctest";
        SetAppDirOverride(*dataDir_);
        languages_ = ListLanguages();
    }
    void TearDown() override { SetAppDirOverride(L""); }

    static std::wstring* dataDir_;
    StringList languages_;
    Texts texts_;
};
std::wstring* ShippedLanguages::dataDir_ = nullptr;

TEST_F(ShippedLanguages, TheTemplateAndSixTranslationsShip) {
    for (const wchar_t* code : {L"1033", L"1031", L"1036", L"3082", L"1049", L"2052", L"1041"})
        EXPECT_EQ(
            std::count_if(languages_.begin(), languages_.end(),
                          [&](const std::wstring& name) { return LanguageCode(name) == code; }),
            1)
            << test::Narrow(code);
}

// UTF-16 reads the same on every system; a file in one code page is garbled on
// systems with another, and the Language page offers every file to everyone.
TEST_F(ShippedLanguages, EveryFileIsUtf16WithItsMark) {
    for (const auto& name : languages_) {
        const std::string bytes = test::ReadFileBytes(GetLanguageDir() + name + L".ini");
        EXPECT_TRUE(bytes.size() % 2 == 0 && bytes.compare(0, 2, "\xFF\xFE") == 0)
            << test::Narrow(name);
        for (wchar_t c : name)
            EXPECT_LT(c, 0x80) << "the name is the settings value: " << test::Narrow(name);
    }
}

TEST_F(ShippedLanguages, KeysNameTheFormsAndCoverEveryShownText) {
    std::unique_ptr<TMainForm> mainForm = std::make_unique<TMainForm>(texts_);
    std::unique_ptr<TOptionForm> optionForm = std::make_unique<TOptionForm>(texts_);
    std::unique_ptr<TUpdateForm> updateForm = std::make_unique<TUpdateForm>(texts_);
    std::unique_ptr<TAboutForm> aboutForm = std::make_unique<TAboutForm>(texts_);
    std::unique_ptr<TStatisticsForm> statisticsForm = std::make_unique<TStatisticsForm>(texts_);
    const SectionRules sections[] = {RulesOf(*mainForm), RulesOf(*optionForm), RulesOf(*updateForm),
                                     RulesOf(*aboutForm), RulesOf(*statisticsForm)};
    for (const auto& name : languages_) {
        LanguageFile file(name);
        for (const auto& rules : sections)
            for (const auto& problem : rules.Check(file.SectionKeys(rules.Form())))
                ADD_FAILURE() << test::Narrow(name) << " [" << test::Narrow(rules.Form()) << "] "
                              << test::Narrow(problem);
    }
}

// Every key of the message table, and no other. A text that is joined to another
// keeps the blank on its joining side (the file quotes it, or the profile
// routines trim it away).
TEST_F(ShippedLanguages, MessagesAreCompleteAndKeepTheirJoiningBlanks) {
    const auto table = BuiltInMessages();
    for (const auto& name : languages_) {
        LanguageFile file(name);
        const std::string where = test::Narrow(name) + " [Message] ";
        for (const auto& key : file.SectionKeys(L"Message"))
            EXPECT_TRUE(std::any_of(table.begin(), table.end(),
                                    [&](const auto& m) { return Lower(m.first) == Lower(key); }))
                << where << "unknown key " << test::Narrow(key);
        for (const auto& [key, text] : table) {
            const std::wstring missing = L"\x1Fmissing";
            const std::wstring value = file.ReadText(L"Message", key, missing);
            if (value == missing) {
                ADD_FAILURE() << where << "no " << test::Narrow(key);
                continue;
            }
            EXPECT_FALSE(value.empty()) << where << test::Narrow(key);
            if (text.front() == L' ') {
                EXPECT_EQ(value.front(), L' ') << where << test::Narrow(key);
            }
            if (text.back() == L' ') {
                EXPECT_EQ(value.back(), L' ') << where << test::Narrow(key);
            }
        }
    }
}

// The template holds the built-in English: choosing it changes no text.
TEST_F(ShippedLanguages, TheTemplateRepeatsTheBuiltInTexts) {
    LanguageFile file(L"English - 1033");
    for (const auto& [key, text] : BuiltInMessages())
        EXPECT_EQ(test::Narrow(file.ReadText(L"Message", key, L"")), test::Narrow(text))
            << test::Narrow(key);
    std::unique_ptr<TMainForm> mainForm = std::make_unique<TMainForm>(texts_);
    std::unique_ptr<TOptionForm> optionForm = std::make_unique<TOptionForm>(texts_);
    std::unique_ptr<TUpdateForm> updateForm = std::make_unique<TUpdateForm>(texts_);
    std::unique_ptr<TStatisticsForm> statisticsForm = std::make_unique<TStatisticsForm>(texts_);
    for (const Form* form :
         {static_cast<const Form*>(mainForm.get()), static_cast<const Form*>(optionForm.get()),
          static_cast<const Form*>(updateForm.get()),
          static_cast<const Form*>(statisticsForm.get())}) {
        EXPECT_EQ(file.ReadText(form->Name(), form->Name() + L".Caption", L""), form->Caption());
        for (const Component* c : form->Components()) {
            std::wstring builtIn;
            if (const auto* action = dynamic_cast<const Action*>(c))
                builtIn = action->Caption();
            else if (const auto* control = dynamic_cast<const Control*>(c))
                builtIn = control->Caption();
            else if (const auto* item = dynamic_cast<const MenuItem*>(c))
                builtIn = item->Caption();
            const std::wstring value =
                file.ReadText(form->Name(), c->Name() + L".Caption", L"\x1F");
            if (value != L"\x1F") {
                EXPECT_EQ(test::Narrow(value), test::Narrow(builtIn)) << test::Narrow(c->Name());
            }
        }
    }
    EXPECT_EQ(file.ReadText(L"AboutForm", L"LVersion.Caption", L""), L"Version: ");

    // The acknowledgements, applied from the template, are the built-in ones.
    std::unique_ptr<TAboutForm> aboutForm = std::make_unique<TAboutForm>(texts_);
    const std::vector<std::wstring> builtInThanks = aboutForm->MThanks.Lines();
    ApplyLanguage(*aboutForm, file);
    EXPECT_EQ(aboutForm->Caption(), L"About Tarvel 3");
    EXPECT_EQ(aboutForm->MThanks.Lines(), builtInThanks);
}

// A translation thanks everyone the built-in text thanks: its heading, then one
// "+" entry for each built-in one, in place (a dropped line would shift the rest).
TEST_F(ShippedLanguages, EveryTranslationThanksEveryone) {
    std::unique_ptr<TAboutForm> aboutForm = std::make_unique<TAboutForm>(texts_);
    const std::vector<std::wstring> builtIn = aboutForm->MThanks.Lines();
    ASSERT_GT(builtIn.size(), 1u);
    for (const auto& name : languages_) {
        LanguageFile file(name);
        std::vector<std::wstring> lines;
        for (size_t n = 1;; ++n) {
            const std::wstring line =
                file.ReadText(L"AboutForm", L"MThanks.Line" + std::to_wstring(n), L"");
            if (line.empty()) break;
            lines.push_back(line);
        }
        ASSERT_EQ(lines.size(), builtIn.size()) << test::Narrow(name);
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(StartsWith(lines[i], L"+ "), StartsWith(builtIn[i], L"+ "))
                << test::Narrow(name) << " line " << i + 1;
    }
}

}  // namespace
