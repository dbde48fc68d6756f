#include "about/FormAbout.h"

#include <shellapi.h>

#include "base/Errors.h"
#include "foundation/LanguageFile.h"
#include "foundation/Locations.h"
#include "foundation/Messages.h"
#include "foundation/Paths.h"
#include "ui/Localize.h"

namespace {

// One line per entry: the memo wraps long ones, whatever width the font gives.
const wchar_t* const Thanks[] = {
    L"Tarvel is made with free tools and works. Thanks to:",
    L"+ MinGW-w64, the compilers that build it for Windows.",
    L"+ Wine, which runs and tests it on Linux.",
    L"+ GoogleTest, the test framework, and CMake, the build system.",
    L"+ Johann Pachelbel, whose Canon in D (public domain) is the default rest music.",
    L"+ NSIS, the Nullsoft Scriptable Install System, for the setup program.",
    L"+ Free Pascal's chmcmd, which compiles the help files.",
    L"+ Xvfb, xdotool and ImageMagick, through which the tests see and drive the screen.",
};

}  // namespace

TAboutForm::TAboutForm(const Texts& texts)
    : Form(L"AboutForm", FormDesc{.caption = L"About Tarvel 3",
                                  .clientWidth = 352,
                                  .clientHeight = 324,
                                  .font = {.name = L"Microsoft Sans Serif", .height = -12},
                                  .border = FormBorder::Single,
                                  .borderIcons = BorderIcon::SystemMenu,
                                  .position = FormPosition::ScreenCenter}),
      texts_(texts) {
    MThanks.SetLines({std::begin(Thanks), std::end(Thanks)});
    IVorda.OnClick = [this] { IVordaClick(); };
    LWebSite.OnClick = [this] { LWebSiteClick(); };
    LWebSite.OnMouseEnter = [this] { LWebSiteMouseEnter(); };
    LWebSite.OnMouseLeave = [this] { LWebSiteMouseLeave(); };
}

void TAboutForm::FormCreate() {
    ApplyLanguage(*this, LanguageFile(texts_.Language()));
    LVersion.SetCaption(LVersion.Caption() + VersionInfo.FileVersion());
    MSettingsFile.SetText(GetSettingsFileName());
}

void TAboutForm::LWebSiteClick() { Open(HomePageUrl); }

void TAboutForm::IVordaClick() { Open(ContactMailLink); }

void TAboutForm::LWebSiteMouseEnter() {
    LWebSite.SetFontUnderline(false);
    LWebSite.SetFontColor(clr::WindowText);
}

void TAboutForm::LWebSiteMouseLeave() {
    LWebSite.SetFontUnderline(true);
    LWebSite.SetFontColor(clr::Blue);
}

void TAboutForm::Open(const std::wstring& address) {
    if (OpenAddress) {
        OpenAddress(address);
        return;
    }
    // Wide, so an address outside the ANSI code page arrives intact. Whether a
    // program took it is not our concern: without one nothing happens.
    const auto result = ShellExecuteW(Handle(), L"open", address.c_str(), L"", L"", SW_SHOWNORMAL);
    TraceLastErrorIf(reinterpret_cast<INT_PTR>(result) <= 32, L"opening an address");
}

void ShowAboutForm(const Texts& texts) {
    TAboutForm dialog(texts);
    dialog.ShowModal();
}
