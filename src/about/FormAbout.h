// The About dialog: title, the running program's version, the home-page link, the
// picture that starts a mail to the author, where the settings file is, and the
// acknowledgements.
#pragma once

#include <functional>
#include <string>

#include "Resources.h"
#include "about/VersionInfo.h"
#include "foundation/Messages.h"
#include "ui/Controls.h"

class TAboutForm : public Form {
public:
    // Shown in the program's language in use.
    explicit TAboutForm(const Texts& texts);

    // One component a line, as in the component table.
    // clang-format off
    Panel PanelLeft{this, L"PanelLeft", {.width = 150, .flags = Flag::NoBevel, .align = Align::Left}};
    Image ILogo{this, L"ILogo",
                {.parent = &PanelLeft, .left = 11, .top = 14, .width = 128, .height = 128},
                Picture::Bitmap(IDB_LOGO)};
    Panel PanelRight{this, L"PanelRight", {.flags = Flag::NoBevel, .align = Align::Client}};
    Label LTitle{this, L"LTitle",
                 {.parent = &PanelRight, .left = 11, .top = 20, .width = 180, .height = 37,
                  .text = L"Tarvel 3", .flags = Flag::FixedSize | Flag::Transparent,
                  .alignment = TextAlign::Center,
                  .font = {.name = L"Arial", .height = -32, .bold = true, .color = clr::Red}}};
    Label LVersion{this, L"LVersion",
                   {.parent = &PanelRight, .left = 11, .top = 60, .width = 180, .height = 15,
                    .text = L"Version: ", .flags = Flag::FixedSize | Flag::Transparent,
                    .alignment = TextAlign::Center}};
    Label LCopyright{this, L"LCopyright",
                     {.parent = &PanelRight, .left = 11, .top = 82, .width = 180, .height = 15,
                      .text = L"Copyright (C)", .flags = Flag::FixedSize | Flag::Transparent,
                      .alignment = TextAlign::Center}};
    Image IVorda{this, L"IVorda",
                 {.parent = &PanelRight, .left = 26, .top = 100,
                  .flags = Flag::AutoSize | Flag::HandCursor | Flag::Transparent | Flag::ShowHint},
                 Picture::Bitmap(IDB_CONTACT)};
    Label LWebSite{this, L"LWebSite",
                   {.parent = &PanelRight, .left = 11, .top = 132, .width = 180, .height = 15,
                    .text = L"Visit Tarvel homepage.",
                    .flags = Flag::FixedSize | Flag::HandCursor | Flag::ShowHint,
                    .alignment = TextAlign::Center, .font = {.underline = true, .color = clr::Blue}}};
    Panel PanelBottom{this, L"PanelBottom", {.height = 168, .flags = Flag::NoBevel, .align = Align::Bottom}};
    Label LSettingsFile{this, L"LSettingsFile",
                        {.parent = &PanelBottom, .left = 16, .top = 5, .width = 320, .height = 15,
                         .text = L"Settings file:", .flags = Flag::FixedSize | Flag::Transparent}};
    // The path, wrapped where it must, to be read or copied whole.
    Memo MSettingsFile{this, L"MSettingsFile",
                       {.parent = &PanelBottom, .left = 16, .top = 21, .width = 320, .height = 30,
                        .flags = Flag::ReadOnly | Flag::NoBorder | Flag::WordWrap | Flag::NoTabStop,
                        .color = clr::BtnFace}};
    Memo MThanks{this, L"MThanks",
                 {.parent = &PanelBottom, .left = 16, .top = 53, .width = 320, .height = 110,
                  .flags = Flag::ReadOnly | Flag::NoBorder | Flag::VScroll | Flag::WordWrap |
                           Flag::NoTabStop,
                  .color = clr::BtnFace}};
    // clang-format on
    TVersionInfo VersionInfo{this};

    void FormCreate() override;
    void LWebSiteClick();
    void IVordaClick();
    void LWebSiteMouseEnter();
    void LWebSiteMouseLeave();

    // Hands an address to the user's browser or mail program; tests put a recorder here.
    std::function<void(const std::wstring& address)> OpenAddress;

private:
    void Open(const std::wstring& address);

    const Texts& texts_;
};

// Makes the dialog, shows it modally and frees it.
void ShowAboutForm(const Texts& texts);
