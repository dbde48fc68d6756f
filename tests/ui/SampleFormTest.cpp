// A form with every kind of component, shown in Wine's desktop and photographed,
// so a person can look at what the layer draws.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "Resources.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Action.h"
#include "ui/Controls.h"

namespace {

class SampleForm : public Form {
public:
    SampleForm()
        : Form(L"SampleForm", FormDesc{.caption = L"Tarvel sample form",
                                       .clientWidth = 560,
                                       .clientHeight = 420,
                                       .font = {.name = L"Microsoft Sans Serif", .height = -12},
                                       .position = FormPosition::ScreenCenter}) {
        LBMusic.AddItem(L"Waves.wav");
        LBMusic.AddItem(L"Birds.mid");
        LBMusic.AddItem(L"Rain.m3u");
        LBMusic.SetItemIndex(1);
        CBScreenSaver.AddItem(L"Mystify.scr");
        CBScreenSaver.AddItem(L"Bubbles.scr");
        CBScreenSaver.SetItemIndex(0);
        CLBUpdateList.AddItem(L"Tarvel.exe (3.4.0.2)", true);
        CLBUpdateList.AddItem(L"Help (2052)");
        CLBUpdateList.AddItem(L"Updater.exe -> Success!");
        CLBUpdateList.SetItemEnabled(2, false);
        CLBUpdateList.SetItemIndex(0);
        StatusBar1.SetPanelText(0, L"Checking new components...");
        ProgressBar1.SetPosition(60);
    }
    void FormCreate() override {
        RECT panel = StatusBar1.PanelRect(1);
        ProgressBar1.SetBounds(panel.left + 2, panel.top + 2, panel.right - panel.left - 4,
                               panel.bottom - panel.top - 4);
        // The period line is laid out after the labels have sized themselves.
        SEWorkPeriod.SetLeft(LWorkPeriodPrefix.Left() + LWorkPeriodPrefix.Width() + 3);
        LWorkPeriodSuffix.SetLeft(SEWorkPeriod.Left() + SEWorkPeriod.Width() + 3);
    }

    // One component a line, as in the component table.
    // clang-format off
    PageControl Pages{this, L"Pages", {.left = 8, .top = 8, .width = 330, .height = 300,
                                       .font = {.name = L"Microsoft Sans Serif", .height = -13}}};
    TabSheet TabSheet0{this, L"TabSheet0", {.parent = &Pages, .text = L"General"}};
    Label LWorkPeriodPrefix{this, L"LWorkPeriodPrefix", {.parent = &TabSheet0, .left = 20, .top = 12, .text = L"Alert me to have a rest &in"}};
    SpinEdit SEWorkPeriod{this, L"SEWorkPeriod", {.parent = &TabSheet0, .top = 7, .width = 50, .tabOrder = 0}, 1, 1440, 50};
    Label LWorkPeriodSuffix{this, L"LWorkPeriodSuffix", {.parent = &TabSheet0, .top = 12, .text = L"minutes."}};
    RadioGroup RGAlertMethod{this, L"RGAlertMethod", {.parent = &TabSheet0, .left = 12, .top = 44, .width = 300, .height = 100, .text = L"How to alert?", .tabOrder = 5}};
    RadioButton RBAlertMethod0{this, L"RBAlertMethod0", {.parent = &TabSheet0, .left = 24, .top = 64, .width = 250, .height = 17, .text = L"Turn off monitor.", .tabOrder = 1}};
    RadioButton RBAlertMethod1{this, L"RBAlertMethod1", {.parent = &TabSheet0, .left = 24, .top = 84, .width = 250, .height = 17, .text = L"Play music.", .flags = Flag::Checked, .tabOrder = 2}};
    RadioButton RBAlertMethod2{this, L"RBAlertMethod2", {.parent = &TabSheet0, .left = 24, .top = 104, .width = 250, .height = 17, .text = L"Invoke screen saver.", .tabOrder = 3}};
    CheckBox CBInterrupt{this, L"CBInterrupt", {.parent = &TabSheet0, .left = 12, .top = 156, .width = 300, .height = 17, .text = L"Enable pressing F4 to interrupt rest.", .flags = Flag::Checked, .tabOrder = 4}};
    CheckBox CBAutoRun{this, L"CBAutoRun", {.parent = &TabSheet0, .left = 12, .top = 180, .width = 300, .height = 17, .text = L"Auto start on system boots.", .tabOrder = 6}};
    ComboBox CBScreenSaver{this, L"CBScreenSaver", {.parent = &TabSheet0, .left = 12, .top = 210, .width = 180, .flags = Flag::Sorted, .tabOrder = 7, .itemHeight = 16}};
    Panel PScreenSaverPreview{this, L"PScreenSaverPreview", {.parent = &TabSheet0, .left = 200, .top = 205, .width = 110, .height = 60, .text = L"Preview"}};
    TabSheet TabSheet1{this, L"TabSheet1", {.parent = &Pages, .text = L"Music"}};
    ListBox LBMusic{this, L"LBMusic", {.parent = &TabSheet1, .left = 16, .top = 10, .width = 120, .height = 150, .flags = Flag::Sorted | Flag::ShowHint, .itemHeight = 16}};
    Memo MMusicInfo{this, L"MMusicInfo", {.parent = &TabSheet1, .left = 146, .top = 10, .width = 160, .height = 150,
                                          .text = L"Soft rain on a roof, recorded on a quiet night; long enough to wrap.", .flags = Flag::WordWrap | Flag::VScroll}};

    Panel PanelPictures{this, L"PanelPictures", {.left = 346, .top = 8, .width = 206, .height = 300, .flags = Flag::NoBevel, .color = clr::White}};
    Image ILogo{this, L"ILogo", {.parent = &PanelPictures, .left = 39, .top = 4, .flags = Flag::AutoSize}, Picture::Bitmap(IDB_LOGO)};
    Label LTitle{this, L"LTitle", {.parent = &PanelPictures, .left = 3, .top = 134, .width = 200, .height = 37, .text = L"Tarvel 3",
                                   .flags = Flag::FixedSize | Flag::Transparent, .alignment = TextAlign::Center,
                                   .font = {.name = L"Arial", .height = -32, .bold = true, .color = clr::Red}}};
    Image IVorda{this, L"IVorda", {.parent = &PanelPictures, .left = 28, .top = 176, .flags = Flag::AutoSize | Flag::HandCursor | Flag::ShowHint | Flag::Transparent}, Picture::Bitmap(IDB_CONTACT)};
    Label LWebSite{this, L"LWebSite", {.parent = &PanelPictures, .left = 3, .top = 212, .width = 200, .height = 15, .text = L"Visit Tarvel homepage.",
                                       .flags = Flag::FixedSize | Flag::HandCursor | Flag::ShowHint, .alignment = TextAlign::Center,
                                       .font = {.underline = true, .color = clr::Blue}}};
    Image IFrame0{this, L"IFrame0", {.parent = &PanelPictures, .left = 7, .top = 240, .flags = Flag::AutoSize}, Picture::Icon(IDI_FRAME0 + 0, 16)};
    Image IFrame1{this, L"IFrame1", {.parent = &PanelPictures, .left = 31, .top = 240, .flags = Flag::AutoSize}, Picture::Icon(IDI_FRAME0 + 1, 16)};
    Image IFrame2{this, L"IFrame2", {.parent = &PanelPictures, .left = 55, .top = 240, .flags = Flag::AutoSize}, Picture::Icon(IDI_FRAME0 + 2, 16)};
    Image IFrame3{this, L"IFrame3", {.parent = &PanelPictures, .left = 79, .top = 240, .flags = Flag::AutoSize}, Picture::Icon(IDI_FRAME0 + 3, 16)};
    Image IFrame4{this, L"IFrame4", {.parent = &PanelPictures, .left = 103, .top = 240, .flags = Flag::AutoSize}, Picture::Icon(IDI_FRAME0 + 4, 16)};
    Image IFrame5{this, L"IFrame5", {.parent = &PanelPictures, .left = 127, .top = 240, .flags = Flag::AutoSize}, Picture::Icon(IDI_FRAME0 + 5, 16)};
    Image IFrame6{this, L"IFrame6", {.parent = &PanelPictures, .left = 151, .top = 240, .flags = Flag::AutoSize}, Picture::Icon(IDI_FRAME0 + 6, 16)};
    Image IFrame7{this, L"IFrame7", {.parent = &PanelPictures, .left = 175, .top = 240, .flags = Flag::AutoSize}, Picture::Icon(IDI_FRAME0 + 7, 16)};
    Image IIcon{this, L"IIcon", {.parent = &PanelPictures, .left = 87, .top = 262, .flags = Flag::AutoSize}, Picture::Icon(IDI_TARVEL, 32)};

    CheckListBox CLBUpdateList{this, L"CLBUpdateList", {.left = 8, .top = 316, .width = 330, .height = 70, .itemHeight = 16}};
    Button BOK{this, L"BOK", {.left = 380, .top = 330, .width = 75, .height = 25, .flags = Flag::Default}, &ActionOK};
    Button BCancel{this, L"BCancel", {.left = 465, .top = 330, .width = 75, .height = 25, .flags = Flag::Cancel}, &ActionCancel};
    StatusBar StatusBar1{this, L"StatusBar", {}, {300, 260}};
    ProgressBar ProgressBar1{this, L"ProgressBar", {.parent = &StatusBar1}, 0, 100};
    ActionList Actions{this, L"ActionList"};
    Action ActionOK{this, L"ActionOK", L"&OK"};
    Action ActionCancel{this, L"ActionCancel", L"&Cancel"};
    OpenDialog Dialog{this, L"OpenDialog"};
    // clang-format on
};

// Windows of the controls that should be on the screen.
std::vector<const Control*> ShowingControls(const Form& form) {
    std::vector<const Control*> result;
    for (const Control* c : form.Controls())
        if (c && c->Showing()) result.push_back(c);
    return result;
}

TEST(SampleForm, EveryKindShowsOnTheDesktop) {
    SampleForm form;
    form.Show();
    ASSERT_TRUE(test::PumpUntil([&] { return form.Visible(); }, 5000));
    test::PumpFor(500);

    for (const Control* c : ShowingControls(form)) {
        SCOPED_TRACE(test::Narrow(c->Name()));
        EXPECT_TRUE(IsWindowVisible(c->Handle()));
    }
    EXPECT_EQ(form.ILogo.PictureSize().cx, 128);
    EXPECT_EQ(form.ILogo.Width(), 128);
    EXPECT_EQ(form.IVorda.Width(), 150);
    EXPECT_EQ(form.IVorda.Height(), 30);
    EXPECT_TRUE(form.IFrame7.HasPicture());
    EXPECT_TRUE(form.IIcon.HasPicture());
    EXPECT_GT(form.SEWorkPeriod.Left(),
              form.LWorkPeriodPrefix.Left() + form.LWorkPeriodPrefix.Width());

    std::string shot = test::Screenshot("sample-form");
    EXPECT_EQ(test::RunUnix("test -s '" + shot + "'").exitCode, 0);

    form.Pages.SetActivePageIndex(1);
    test::PumpFor(300);
    EXPECT_TRUE(IsWindowVisible(form.LBMusic.Handle()));
    std::string music = test::Screenshot("sample-form-music");
    EXPECT_EQ(test::RunUnix("test -s '" + music + "'").exitCode, 0);
}

}  // namespace
