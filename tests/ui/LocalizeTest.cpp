#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/LanguageFile.h"
#include "foundation/Paths.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Action.h"
#include "ui/Controls.h"
#include "ui/Localize.h"
#include "ui/Menu.h"

namespace {

using uitest::TooltipText;
using uitest::WindowText;

// Descendants that answer to two kind tests each.
class CaptionedMemo : public Memo {
public:
    using Memo::Memo;
    bool IsKindOf(ComponentKind kind) const override {
        return kind == ComponentKind::Label || Memo::IsKindOf(kind);
    }
};

class PictureLabel : public Label {
public:
    using Label::Label;
    bool IsKindOf(ComponentKind kind) const override {
        return kind == ComponentKind::Image || Label::IsKindOf(kind);
    }
};

// One component of every kind, each with a built-in text.
class KindsForm : public Form {
public:
    KindsForm()
        : Form(L"KindsForm",
               FormDesc{.caption = L"Kinds", .clientWidth = 460, .clientHeight = 320}) {}

    // One component a line, as in the component table.
    // clang-format off
    Label LText{this, L"LText", {.left = 8, .top = 8, .text = L"built-in"}};
    Memo MText{this, L"MText", {.left = 8, .top = 30, .width = 100, .height = 40, .text = L"built-in"}};
    Panel PText{this, L"PText", {.left = 120, .top = 8, .width = 100, .height = 40, .text = L"built-in"}};
    CheckBox CBText{this, L"CBText", {.left = 230, .top = 8, .width = 100, .height = 17, .text = L"built-in"}};
    RadioButton RBText{this, L"RBText", {.left = 230, .top = 30, .width = 100, .height = 17, .text = L"built-in"}};
    ActionList Actions{this, L"Actions"};
    Action ActionText{this, L"ActionText", L"built-in"};
    Button BText{this, L"BText", {.left = 340, .top = 8, .width = 75, .height = 25, .text = L"built-in"}, &ActionText};
    PopupMenu Popup{this, L"Popup"};
    MenuItem MIText{this, Popup, L"MIText", nullptr, L"built-in"};
    PageControl PCText{this, L"PCText", {.left = 8, .top = 80, .width = 200, .height = 100, .text = L"built-in"}};
    TabSheet TSText{this, L"TSText", {.parent = &PCText, .text = L"built-in"}};
    RadioGroup RGText{this, L"RGText", {.left = 220, .top = 80, .width = 100, .height = 60, .text = L"built-in"}};
    Image IPic{this, L"IPic", {.left = 330, .top = 80, .width = 32, .height = 32, .text = L"built-in", .flags = Flag::ShowHint}};
    ListBox LBText{this, L"LBText", {.left = 8, .top = 190, .width = 80, .height = 60, .text = L"built-in"}};
    ComboBox CBXText{this, L"CBXText", {.left = 100, .top = 190, .width = 80, .text = L"built-in"}};
    SpinEdit SEText{this, L"SEText", {.left = 190, .top = 190, .width = 50, .text = L"built-in"}, 1, 10, 5};
    CheckListBox CLBText{this, L"CLBText", {.left = 250, .top = 190, .width = 80, .height = 60, .text = L"built-in"}};
    StatusBar SBText{this, L"SBText", {.text = L"built-in"}, {100, 100}};
    ProgressBar PBText{this, L"PBText", {.left = 340, .top = 190, .width = 80, .height = 16, .text = L"built-in"}};
    CaptionedMemo XMemo{this, L"XMemo", {.left = 340, .top = 120, .width = 100, .height = 40, .text = L"built-in"}};
    PictureLabel XLabel{this, L"XLabel", {.left = 340, .top = 170, .text = L"built-in"}};
    // clang-format on
};

std::wstring CaptionOf(Component& c) {
    if (auto* control = dynamic_cast<Control*>(&c)) return control->Caption();
    if (auto* action = dynamic_cast<Action*>(&c)) return action->Caption();
    if (auto* item = dynamic_cast<MenuItem*>(&c)) return item->Caption();
    return L"?";
}

std::wstring HintOf(Component& c) {
    auto* control = dynamic_cast<Control*>(&c);
    return control ? control->Hint() : L"";
}

class ApplyLanguageKinds : public uitest::LanguageFolder {
protected:
    void SetUp() override {
        AppFolderTest::SetUp();
        form.Create();
    }
    KindsForm form;
};

TEST_F(ApplyLanguageKinds, EachKindTakesOnlyItsOwnTexts) {
    std::string file = "[KindsForm]\r\n";
    for (Component* c : form.Components()) {
        std::string name = test::Narrow(c->Name());
        file += name + ".Caption=T:" + name + "\r\n" + name + ".Hint=H:" + name + "\r\n";
    }
    WriteLanguage(L"Lang", file);

    ApplyLanguage(form, LanguageFile(L"Lang"));

    struct Expected {
        Component& component;
        std::wstring caption, hint;
    };
    const std::wstring builtIn = L"built-in";
    const Expected table[] = {
        {form.LText, L"T:LText", L"H:LText"},
        {form.MText, builtIn, L""},  // a memo takes lines, not a caption
        {form.PText, L"T:PText", L""},
        {form.CBText, L"T:CBText", L""},
        {form.RBText, L"T:RBText", L""},
        {form.ActionText, L"T:ActionText", L""},
        {form.BText, L"T:ActionText", L""},  // a button shows its action's caption
        {form.MIText, L"T:MIText", L""},
        {form.PCText, builtIn, L""},
        {form.TSText, L"T:TSText", L""},
        {form.RGText, L"T:RGText", L""},
        {form.IPic, builtIn, L"H:IPic"},  // a picture's hint, found by the line search
        {form.LBText, builtIn, L""},
        {form.CBXText, builtIn, L""},
        {form.SEText, builtIn, L""},
        {form.CLBText, builtIn, L""},
        {form.SBText, builtIn, L""},
        {form.PBText, builtIn, L""},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(test::Narrow(row.component.Name()));
        EXPECT_EQ(CaptionOf(row.component), row.caption);
        EXPECT_EQ(HintOf(row.component), row.hint);
    }
    // The windows show what the components hold.
    EXPECT_EQ(WindowText(form.LText.Handle()), L"T:LText");
    EXPECT_EQ(WindowText(form.BText.Handle()), L"T:ActionText");
    EXPECT_EQ(WindowText(form.PText.Handle()), L"T:PText");
    wchar_t tab[64] = L"";
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = tab;
    item.cchTextMax = 64;
    SendMessageW(form.PCText.Handle(), TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(tab, L"T:TSText");
    EXPECT_EQ(TooltipText(form.IPic), L"H:IPic");
}

TEST_F(ApplyLanguageKinds, DescendantPassesEveryTestItMatchesInOrder) {
    // Label first (caption, hint), then memo (lines replace the caption just set).
    // Label first (hint by name), then picture (matching hints appended).
    WriteLanguage(L"Lang",
                  "[KindsForm]\r\nXMemo.Caption=Cap\r\nXMemo.Hint=memo hint\r\nXMemo.Line1=one\r\n"
                  "XLabel.Caption=Pic\r\nXLabel.Hint=A\r\nXLabel.Hint2=B\r\n");
    ApplyLanguage(form, LanguageFile(L"Lang"));
    EXPECT_EQ(form.XMemo.Lines(), std::vector<std::wstring>{L"one"});
    EXPECT_EQ(form.XMemo.Hint(), L"memo hint");
    EXPECT_EQ(form.XMemo.EffectiveFont().color, RGB(0, 0, 128));
    EXPECT_EQ(form.XLabel.Caption(), L"Pic");
    EXPECT_EQ(form.XLabel.Hint(), L"AA\rB");
}

TEST_F(ApplyLanguageKinds, DescendantMemoWithoutLinesKeepsTheCaptionItGot) {
    WriteLanguage(L"Lang", "[KindsForm]\r\nXMemo.Caption=Cap\r\n");
    ApplyLanguage(form, LanguageFile(L"Lang"));
    EXPECT_EQ(form.XMemo.Text(), L"Cap");
    EXPECT_EQ(WindowText(form.XMemo.Handle()), L"Cap");
}

// ---- Texts of an About-like form --------------------------------------------------------

class TextsForm : public Form {
public:
    TextsForm()
        : Form(L"TextsForm",
               FormDesc{.caption = L"Texts", .clientWidth = 300, .clientHeight = 200}) {}
    // One component a line, as in the component table.
    // clang-format off
    Label LTitle{this, L"LTitle", {.left = 8, .top = 8, .text = L"Title"}};
    Memo MThanks{this, L"MThanks", {.left = 8, .top = 30, .width = 200, .height = 80, .text = L"Thanks to\r\n+ someone", .flags = Flag::ReadOnly}};
    Image IVorda{this, L"IVorda", {.left = 220, .top = 30, .width = 40, .height = 20, .flags = Flag::ShowHint}};
    Panel PText{this, L"PText", {.left = 8, .top = 120, .width = 100, .height = 30, .text = L"Panel"}};
    // clang-format on
};

class ApplyLanguageTexts : public uitest::LanguageFolder {
protected:
    void SetUp() override {
        AppFolderTest::SetUp();
        form.Create();
    }
    void ExpectBuiltInTexts() {
        EXPECT_EQ(form.Caption(), L"Texts");
        EXPECT_EQ(form.LTitle.Caption(), L"Title");
        EXPECT_EQ(form.MThanks.Text(), L"Thanks to\r\n+ someone");
        EXPECT_EQ(form.IVorda.Hint(), L"");
        EXPECT_EQ(form.PText.Caption(), L"Panel");
        EXPECT_EQ(form.FontName(), L"MS Sans Serif");
        EXPECT_EQ(form.FontSize(), 8);
        // Every memo is coloured navy, whatever the file holds.
        EXPECT_EQ(ResolveColor(form.MThanks.EffectiveFont().color), RGB(0, 0, 128));
    }
    TextsForm form;
};

TEST_F(ApplyLanguageTexts, MemoLinesComeInFileOrderFoundCaseSensitively) {
    WriteLanguage(L"Lang",
                  "[TextsForm]\r\nMThanks.Line2=second\r\nmthanks.line3=not a line\r\n"
                  "MThanks.Line1=first\r\nOldMThanks.Line9=contains the name\r\n"
                  "ltitle.CAPTION=Any case\r\n");
    ApplyLanguage(form, LanguageFile(L"Lang"));
    EXPECT_EQ(form.MThanks.Lines(),
              (std::vector<std::wstring>{L"second", L"first", L"contains the name"}));
    EXPECT_EQ(WindowText(form.MThanks.Handle()), L"second\r\nfirst\r\ncontains the name");
    EXPECT_EQ(form.MThanks.EffectiveFont().color, RGB(0, 0, 128));
    EXPECT_EQ(form.LTitle.Caption(), L"Any case");
}

TEST_F(ApplyLanguageTexts, FileWithoutTheFormsKeysChangesNothing) {
    struct Case {
        const char* what;
        const char* file;  // nullptr: no file at all
    };
    const Case cases[] = {
        {"no file", nullptr},
        {"empty file", ""},
        {"other section", "[OtherForm]\r\nLTitle.Caption=x\r\nMThanks.Line1=x\r\n"},
        {"no known key", "[TextsForm]\r\nNobody.Caption=x\r\nMThanks=x\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.file) WriteLanguage(L"Lang", c.file);
        ApplyLanguage(form, LanguageFile(L"Lang"));
        ExpectBuiltInTexts();
    }
}

TEST_F(ApplyLanguageTexts, PictureHintJoinsMatchingKeysWithCarriageReturns) {
    struct Case {
        const char* what;
        const char* keys;
        std::wstring before, after;
    };
    const Case cases[] = {
        {"two keys in file order", "IVorda.Hint2=two\r\nIVorda.Hint1=one\r\n", L"", L"two\rone"},
        {"single key", "IVorda.Hint=only\r\n", L"", L"only"},
        {"appended to the current hint", "IVorda.Hint1=a\r\nIVorda.Hint2=b\r\n", L"pre",
         L"prea\rb"},
        {"other case is not a hint", "ivorda.hint1=x\r\nIVORDA.Hint=y\r\n", L"kept", L"kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form.IVorda.SetHint(c.before);
        WriteLanguage(L"Lang", std::string("[TextsForm]\r\n") + c.keys);
        ApplyLanguage(form, LanguageFile(L"Lang"));
        EXPECT_EQ(form.IVorda.Hint(), c.after);
    }
    // The hint window shows the lines one below the other.
    EXPECT_EQ(TooltipText(form.IVorda), L"kept");
    form.IVorda.SetHint(L"one\rtwo");
    EXPECT_EQ(TooltipText(form.IVorda), L"one\r\ntwo");
}

TEST_F(ApplyLanguageTexts, SecondLanguageKeepsTheFirstsTextsWhereItHasNone) {
    WriteLanguage(L"A",
                  "[TextsForm]\r\nTextsForm.Caption=A form\r\nLTitle.Caption=A title\r\n"
                  "PText.Caption=A panel\r\nMThanks.Line1=A thanks\r\n");
    WriteLanguage(L"B", "[TextsForm]\r\nPText.Caption=B panel\r\n");
    ApplyLanguage(form, LanguageFile(L"A"));
    ApplyLanguage(form, LanguageFile(L"B"));
    EXPECT_EQ(form.Caption(), L"A form");
    EXPECT_EQ(WindowText(form.Handle()), L"A form");
    EXPECT_EQ(form.LTitle.Caption(), L"A title");
    EXPECT_EQ(form.PText.Caption(), L"B panel");
    EXPECT_EQ(form.MThanks.Text(), L"A thanks");
}

TEST_F(ApplyLanguageTexts, LongValuesAreCutTo2047Characters) {
    WriteLanguage(L"Lang", "[TextsForm]\r\nLTitle.Caption=" + std::string(5000, 'x') + "\r\n");
    ApplyLanguage(form, LanguageFile(L"Lang"));
    EXPECT_EQ(form.LTitle.Caption(), std::wstring(2047, L'x'));
}

TEST_F(ApplyLanguageTexts, HostileFilesDoNotHurt) {
    std::string junk;
    for (int i = 0; i < 20000; ++i) junk += static_cast<char>((i * 7919 + i / 13) % 256);
    WriteLanguage(L"Junk", junk);
    ApplyLanguage(form, LanguageFile(L"Junk"));
    ExpectBuiltInTexts();

    WriteLanguage(L"Long", "[TextsForm]\r\nLTitle.Caption=" + std::string(100000, 'y') + "\r\n" +
                               std::string(70000, 'k') + "=v\r\nPText.Caption=after\r\n");
    ApplyLanguage(form, LanguageFile(L"Long"));
    EXPECT_EQ(form.LTitle.Caption(), std::wstring(2047, L'y'));
    EXPECT_EQ(form.PText.Caption(), L"after");
}

TEST_F(ApplyLanguageTexts, KeysBeyondTheNameBufferAreNotLines) {
    std::string file = "[TextsForm]\r\n";
    for (int i = 0; i < 3000; ++i) {
        char key[32];
        snprintf(key, sizeof key, "MThanks.Line%04d", i);
        file += std::string(key) + "=L" + std::to_string(i) + "\r\n";
    }
    file += "PText.Caption=read by name\r\n";
    WriteLanguage(L"Many", file);
    ApplyLanguage(form, LanguageFile(L"Many"));
    std::vector<std::wstring> lines = form.MThanks.Lines();
    ASSERT_GT(lines.size(), 100u);
    EXPECT_LT(lines.size(), 3000u);
    for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], L"L" + std::to_wstring(i));
    EXPECT_EQ(form.PText.Caption(), L"read by name");
}

TEST_F(ApplyLanguageTexts, MissingLanguageFolderChangesNothing) {
    test::TempDir bare;
    SetAppDirOverride(bare.Path());
    ApplyLanguage(form, LanguageFile(L"Lang"));
    ExpectBuiltInTexts();
}

TEST_F(ApplyLanguageTexts, UnknownFontAndWildSizesAreTaken) {
    WriteLanguage(L"Lang",
                  "[TextsForm]\r\nTextsForm.Font.Name=No Such Font 123\r\n"
                  "TextsForm.Font.Size=999999\r\n");
    ApplyLanguage(form, LanguageFile(L"Lang"));
    EXPECT_EQ(form.FontName(), L"No Such Font 123");
    EXPECT_EQ(form.FontSize(), 1638);
    EXPECT_NE(SendMessageW(form.LTitle.Handle(), WM_GETFONT, 0, 0), 0);
    EXPECT_GT(form.LTitle.Width(), 0);

    WriteLanguage(L"Bad", "[TextsForm]\r\nTextsForm.Font.Size=twelve\r\n");
    ApplyLanguage(form, LanguageFile(L"Bad"));
    EXPECT_EQ(form.FontSize(), 1638);
}

// ---- Fonts -----------------------------------------------------------------------------

class FontForm : public Form {
public:
    FontForm()
        : Form(L"FontForm", FormDesc{.caption = L"Fonts",
                                     .clientWidth = 300,
                                     .clientHeight = 200,
                                     .font = {.name = L"Microsoft Sans Serif", .height = -12}}) {}
    // One component a line, as in the component table.
    // clang-format off
    Label LOnForm{this, L"LOnForm", {.left = 8, .top = 8, .text = L"On the form"}};
    Label LBlue{this, L"LBlue", {.left = 8, .top = 30, .text = L"Blue", .font = {.underline = true, .color = clr::Blue}}};
    CheckBox CBOnForm{this, L"CBOnForm", {.left = 8, .top = 50, .width = 100, .height = 17, .text = L"Check"}};
    PageControl PCOwn{this, L"PCOwn", {.left = 8, .top = 80, .width = 280, .height = 110,
                                       .font = {.name = L"Arial", .height = -13}}};
    TabSheet TSPage{this, L"TSPage", {.parent = &PCOwn, .text = L"Page"}};
    Label LOnPage{this, L"LOnPage", {.parent = &TSPage, .left = 8, .top = 8, .text = L"On the page"}};
    // clang-format on
};

class FormFonts : public uitest::LanguageFolder {
protected:
    void SetUp() override {
        AppFolderTest::SetUp();
        form.Create();
    }
    FontForm form;
};

TEST_F(FormFonts, ComponentsFollowTheFormUnlessTheyHaveAFaceOfTheirOwn) {
    EXPECT_EQ(form.FontSize(), 9);
    int widthBefore = form.LOnForm.Width();
    WriteLanguage(L"Lang",
                  "[FontForm]\r\nFontForm.Font.Name=Courier New\r\nFontForm.Font.Size=24\r\n");
    ApplyLanguage(form, LanguageFile(L"Lang"));

    EXPECT_EQ(form.FontName(), L"Courier New");
    EXPECT_EQ(form.FontSize(), 24);
    const int height = -form.Scale(32);
    for (const Control* c :
         std::initializer_list<const Control*>{&form.LOnForm, &form.LBlue, &form.CBOnForm}) {
        SCOPED_TRACE(test::Narrow(c->Name()));
        EXPECT_EQ(c->EffectiveFont().name, L"Courier New");
        LOGFONTW lf = uitest::WindowFont(c->Handle());
        EXPECT_STREQ(lf.lfFaceName, L"Courier New");
        EXPECT_EQ(lf.lfHeight, height);
    }
    // Colour and underline of its own do not cut a label loose from the form's face.
    EXPECT_EQ(form.LBlue.EffectiveFont().color, clr::Blue);
    EXPECT_TRUE(uitest::WindowFont(form.LBlue.Handle()).lfUnderline);
    // Auto-size labels fit the bigger text.
    EXPECT_GT(form.LOnForm.Width(), widthBefore);

    // The page control has a face of its own, and its pages follow it.
    for (const Control* c :
         std::initializer_list<const Control*>{&form.PCOwn, &form.TSPage, &form.LOnPage}) {
        SCOPED_TRACE(test::Narrow(c->Name()));
        EXPECT_EQ(c->EffectiveFont().name, L"Arial");
        EXPECT_EQ(c->EffectiveFont().height, -13);
    }
    EXPECT_STREQ(uitest::WindowFont(form.PCOwn.Handle()).lfFaceName, L"Arial");
    EXPECT_STREQ(uitest::WindowFont(form.LOnPage.Handle()).lfFaceName, L"Arial");
}

TEST_F(FormFonts, SizeThatIsNotANumberKeepsTheCurrentSize) {
    WriteLanguage(L"Lang", "[FontForm]\r\nFontForm.Font.Size=12pt\r\n");
    ApplyLanguage(form, LanguageFile(L"Lang"));
    EXPECT_EQ(form.FontSize(), 9);
    EXPECT_EQ(form.FontName(), L"Microsoft Sans Serif");

    // A height that is no whole number of points survives a file without a size.
    form.SetFont(Font{.name = L"Tahoma", .height = -14});
    ApplyLanguage(form, LanguageFile(L"Lang"));
    EXPECT_EQ(form.GetFont().height, -14);
}

}  // namespace
