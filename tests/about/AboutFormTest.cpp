// The About dialog on a real hidden form in a temporary installation folder: its
// components, the version label, the language file's texts, the link's look under
// the mouse and the addresses its two links hand on.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "BuildConfig.h"
#include "about/FormAbout.h"
#include "base/Text.h"
#include "foundation/Locations.h"
#include "foundation/Messages.h"
#include "foundation/FileSystem.h"
#include "foundation/Paths.h"
#include "tests/support/AppFolderTest.h"
#include "tests/support/MachineWide.h"
#include "tests/support/TestSupport.h"

namespace {

using test::Narrow;

class AboutFormTest : public test::AppFolderTest {
protected:
    void SetUp() override {
        AppFolderTest::SetUp();
        texts.Switch(L"Test");
    }
    // A form made with the current language file, its links recorded instead of opened.
    void Make() {
        form.OpenAddress = [this](const std::wstring& address) { opened.push_back(address); };
        form.Create();
    }

    Texts texts;
    TAboutForm form{texts};
    std::vector<std::wstring> opened;
};

LOGFONTW WindowFont(HWND window) {
    LOGFONTW lf{};
    auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    if (font) GetObjectW(font, sizeof lf, &lf);
    return lf;
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

TEST_F(AboutFormTest, ComponentsSitWhereTheTableSays) {
    Make();
    EXPECT_EQ(form.Name(), L"AboutForm");
    EXPECT_EQ(form.Caption(), L"About Tarvel 3");
    EXPECT_EQ(form.ClientWidth(), 352);
    EXPECT_EQ(form.ClientHeight(), 324);
    EXPECT_EQ(form.GetFont().name, L"Microsoft Sans Serif");
    EXPECT_EQ(form.GetFont().height, -12);
    const LONG style = GetWindowLongW(form.Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));

    struct Row {
        const wchar_t* name;
        const wchar_t* parent;  // empty: the form
        int left, top, width, height;
        const wchar_t* caption;
    };
    const Row rows[] = {
        {L"PanelLeft", L"", 0, 0, 150, 156, L""},
        {L"ILogo", L"PanelLeft", 11, 14, 128, 128, L""},
        {L"PanelRight", L"", 150, 0, 202, 156, L""},
        // Designed 37 high; the title's line in Arial -32 bold measures 38 here, and
        // a control grows to its text.
        {L"LTitle", L"PanelRight", 11, 20, 180, 38, L"Tarvel 3"},
        {L"LVersion", L"PanelRight", 11, 60, 180, 15, nullptr},
        {L"LCopyright", L"PanelRight", 11, 82, 180, 15, L"Copyright (C)"},
        {L"IVorda", L"PanelRight", 26, 100, 150, 30, L""},
        {L"LWebSite", L"PanelRight", 11, 132, 180, 15, L"Visit Tarvel homepage."},
        {L"PanelBottom", L"", 0, 156, 352, 168, L""},
        {L"LSettingsFile", L"PanelBottom", 16, 5, 320, 15, L"Settings file:"},
        {L"MSettingsFile", L"PanelBottom", 16, 21, 320, 30, nullptr},
        {L"MThanks", L"PanelBottom", 16, 53, 320, 110, nullptr},
    };
    ASSERT_EQ(form.Controls().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(Narrow(row.name));
        const Control* c = form.Controls()[i];  // creation order is the table's
        EXPECT_EQ(c->Name(), row.name);
        EXPECT_EQ(c->Parent() ? c->Parent()->Name() : L"", row.parent);
        EXPECT_EQ(c->Left(), row.left);
        EXPECT_EQ(c->Top(), row.top);
        EXPECT_EQ(c->Width(), row.width);
        EXPECT_EQ(c->Height(), row.height);
        if (row.caption) {
            EXPECT_EQ(c->Caption(), row.caption);
        }
        EXPECT_TRUE(c->Hint().empty());
    }
    EXPECT_EQ(form.FindComponent(L"VersionInfo"), &form.VersionInfo);

    EXPECT_TRUE(form.ILogo.HasPicture());
    EXPECT_TRUE(form.IVorda.HasPicture());
    EXPECT_EQ(form.IVorda.Cursor(), IDC_HAND);
    EXPECT_EQ(form.LWebSite.Cursor(), IDC_HAND);
    EXPECT_TRUE(form.IVorda.ShowsHint());
    EXPECT_TRUE(form.LWebSite.ShowsHint());
    const Font title = form.LTitle.EffectiveFont();
    EXPECT_EQ(title.name, L"Arial");
    EXPECT_EQ(title.height, -32);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.color, clr::Red);
    const Font link = form.LWebSite.EffectiveFont();
    EXPECT_TRUE(link.underline);
    EXPECT_EQ(link.color, clr::Blue);
    EXPECT_EQ(link.name, L"Microsoft Sans Serif");
}

// Where the settings file is, whichever kind of installation: the path whole, to be
// read or copied, in a text the Tab key skips.
TEST_F(AboutFormTest, TellsWhereTheSettingsFileIs) {
    const std::wstring besideThePrograms = GetSettingsFileName();
    EXPECT_EQ(besideThePrograms.rfind(dir.Path(), 0), 0u);
    {
        TAboutForm perUser{texts};
        perUser.Create();
        EXPECT_EQ(perUser.MSettingsFile.Text(), besideThePrograms);
        EXPECT_TRUE(perUser.MSettingsFile.ReadOnly());
        EXPECT_FALSE(perUser.MSettingsFile.TabStop());
        EXPECT_EQ(WindowText(perUser.MSettingsFile.Handle()), besideThePrograms);
    }
    const test::MachineWideScope scope;
    Make();
    EXPECT_EQ(form.MSettingsFile.Text(), scope.Roaming() + ExtractFileName(besideThePrograms));
    EXPECT_EQ(WindowText(form.MSettingsFile.Handle()), form.MSettingsFile.Text());
}

TEST_F(AboutFormTest, ThanksAreAReadOnlyTextTheTabKeySkips) {
    Make();
    const Memo& thanks = form.MThanks;
    EXPECT_TRUE(thanks.ReadOnly());
    EXPECT_FALSE(thanks.TabStop());
    EXPECT_EQ(thanks.Color(), clr::BtnFace);
    const LONG style = GetWindowLongW(thanks.Handle(), GWL_STYLE);
    EXPECT_TRUE(style & ES_READONLY);
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_FALSE(style & WS_TABSTOP);
    EXPECT_FALSE(style & WS_BORDER);
    EXPECT_FALSE(GetWindowLongW(thanks.Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);

    // A heading, then entries that begin with "+"; the memo wraps the long ones.
    const std::vector<std::wstring> lines = thanks.Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[0].front(), L'+');
    for (size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(Narrow(lines[i]));
        EXPECT_EQ(lines[i].rfind(L"+ ", 0), 0u);
    }
    EXPECT_TRUE(style & ES_MULTILINE);
    EXPECT_FALSE(style & (ES_AUTOHSCROLL | WS_HSCROLL));
    EXPECT_EQ(WindowText(thanks.Handle()), thanks.Text());
}

TEST_F(AboutFormTest, VersionLabelShowsTheRunningProgramsVersion) {
    Make();
    const std::wstring expected = L"Version: " + AnsiToWide(TARVEL_VERSION_TEXT);
    EXPECT_EQ(form.VersionInfo.FileVersion(), AnsiToWide(TARVEL_VERSION_TEXT));
    EXPECT_EQ(form.LVersion.Caption(), expected);
    EXPECT_EQ(WindowText(form.LVersion.Handle()), expected);
}

TEST_F(AboutFormTest, LanguageFileTextsReachTheLabelsAndThePicturesHint) {
    WriteLanguage(L"Test",
                  "[AboutForm]\r\n"
                  "AboutForm.Caption=\xdc"
                  "ber Tarvel\r\n"
                  "LVersion.Caption=\"Fassung \"\r\n"
                  "LCopyright.Caption=Urheberrecht\r\n"
                  "LWebSite.Caption=Zur Startseite\r\n"
                  "LWebSite.Hint=\xd6"
                  "ffnet den Browser\r\n"
                  "IVorda.Hint1=Schreiben Sie uns\r\n"
                  "IVorda.Hint2=eine Nachricht\r\n"
                  "MThanks.Line1=Dank an\r\n"
                  "MThanks.Line2=+ alle\r\n");
    Make();
    EXPECT_EQ(form.Caption(), L"\u00dcber Tarvel");
    EXPECT_EQ(form.LVersion.Caption(), L"Fassung " + AnsiToWide(TARVEL_VERSION_TEXT));
    EXPECT_EQ(form.LCopyright.Caption(), L"Urheberrecht");
    EXPECT_EQ(form.LWebSite.Caption(), L"Zur Startseite");
    EXPECT_EQ(form.LWebSite.Hint(), L"\u00d6ffnet den Browser");
    EXPECT_EQ(form.IVorda.Hint(), L"Schreiben Sie uns\reine Nachricht");
    EXPECT_EQ(form.MThanks.Lines(), (std::vector<std::wstring>{L"Dank an", L"+ alle"}));
}

TEST_F(AboutFormTest, LinkIsPlainTextOnlyWhileTheMouseIsOverIt) {
    Make();
    const HWND link = form.LWebSite.Handle();
    struct Step {
        UINT message;
        bool underline;
        COLORREF color;
    };
    // Twice round, so leaving really restores what entering changed.
    const Step steps[] = {
        {WM_MOUSEMOVE, false, clr::WindowText},
        {WM_MOUSELEAVE, true, clr::Blue},
        {WM_MOUSEMOVE, false, clr::WindowText},
        {WM_MOUSELEAVE, true, clr::Blue},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.message == WM_MOUSEMOVE ? "enter" : "leave");
        SendMessageW(link, step.message, 0, MAKELPARAM(5, 5));
        const Font font = form.LWebSite.EffectiveFont();
        EXPECT_EQ(font.underline, step.underline);
        EXPECT_EQ(ResolveColor(font.color), ResolveColor(step.color));
        EXPECT_EQ(WindowFont(link).lfUnderline != 0, step.underline);
        EXPECT_EQ(font.name, L"Microsoft Sans Serif");
    }
    EXPECT_NE(ResolveColor(clr::WindowText), ResolveColor(clr::Blue));
}

TEST_F(AboutFormTest, LinksHandTheirAddressesOn) {
    Make();
    struct Case {
        Control* control;
        const std::wstring& address;
    };
    const Case cases[] = {{&form.LWebSite, HomePageUrl}, {&form.IVorda, ContactMailLink}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.control->Name()));
        opened.clear();
        // What a click of the user sends.
        SendMessageW(c.control->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        SendMessageW(c.control->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        EXPECT_EQ(opened, std::vector<std::wstring>{c.address});
    }
    EXPECT_EQ(HomePageUrl.rfind(L"http", 0), 0u) << Narrow(HomePageUrl);
    EXPECT_EQ(HomePageUrl.substr(HomePageUrl.size() - 18), L"/Tarvel3/index.htm");
    EXPECT_EQ(ContactMailLink.rfind(L"mailto:", 0), 0u) << Narrow(ContactMailLink);
}

}  // namespace
