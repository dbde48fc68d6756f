#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ui/UiTestSupport.h"
#include "ui/Action.h"
#include "ui/Controls.h"

namespace {

using uitest::WindowText;

LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

void ClickAt(HWND hwnd, int x, int y) {
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, Point(x, y));
}

// ---- Spin edit -------------------------------------------------------------------------

class PeriodForm : public Form {
public:
    PeriodForm()
        : Form(L"PeriodForm",
               FormDesc{.caption = L"Periods", .clientWidth = 200, .clientHeight = 100}) {}
    // One component a line, as in the component table.
    // clang-format off
    SpinEdit SEWorkPeriod{this, L"SEWorkPeriod", {.left = 8, .top = 8, .width = 50, .tabOrder = 0}, 1, 1440, 50};
    SpinEdit SERestPeriod{this, L"SERestPeriod", {.left = 8, .top = 40, .width = 50, .tabOrder = 1}, 1, 1440, 10};
    // clang-format on
};

class SpinEdits : public ::testing::Test {
protected:
    void SetUp() override { form.Create(); }
    PeriodForm form;
};

TEST_F(SpinEdits, SettingClampsIntoTheRange) {
    const std::pair<int, int> cases[] = {{0, 1},   {-7, 1},      {1, 1},
                                         {50, 50}, {1440, 1440}, {5000, 1440}};
    for (auto [set, shown] : cases) {
        SCOPED_TRACE(set);
        form.SEWorkPeriod.SetValue(set);
        EXPECT_EQ(form.SEWorkPeriod.Value(), shown);
        EXPECT_EQ(WindowText(form.SEWorkPeriod.Handle()), std::to_wstring(shown));
    }
}

TEST_F(SpinEdits, ReadingGivesTheTypedNumberOrTheMinimum) {
    const std::pair<const wchar_t*, int> cases[] = {{L"abc", 1},  {L"", 1},        {L"12abc", 1},
                                                    {L" 77", 77}, {L"5000", 5000}, {L"-3", -3}};
    for (auto [typed, value] : cases) {
        SCOPED_TRACE(test::Narrow(typed));
        // As the user types: through the window.
        SetWindowTextW(form.SEWorkPeriod.Handle(), typed);
        EXPECT_EQ(form.SEWorkPeriod.Text(), typed);
        EXPECT_EQ(form.SEWorkPeriod.Value(), value);
    }
}

TEST_F(SpinEdits, TypedValueIsClampedWhenTheFocusLeaves) {
    form.Show();
    form.SEWorkPeriod.SetFocus();
    ASSERT_TRUE(test::PumpUntil([&] { return form.SEWorkPeriod.Focused(); }, 5000));
    SetWindowTextW(form.SEWorkPeriod.Handle(), L"5000");
    EXPECT_EQ(form.SEWorkPeriod.Value(), 5000);
    form.SERestPeriod.SetFocus();
    EXPECT_EQ(form.SEWorkPeriod.Value(), 1440);
    EXPECT_EQ(WindowText(form.SEWorkPeriod.Handle()), L"1440");

    // Text that is no number stays as typed and still reads as the minimum.
    SetWindowTextW(form.SERestPeriod.Handle(), L"x");
    form.SEWorkPeriod.SetFocus();
    EXPECT_EQ(form.SERestPeriod.Text(), L"x");
    EXPECT_EQ(form.SERestPeriod.Value(), 1);
}

TEST_F(SpinEdits, ArrowKeysStepWithinTheRange) {
    int changes = 0;
    form.SEWorkPeriod.OnChange = [&] { ++changes; };
    SendMessageW(form.SEWorkPeriod.Handle(), WM_KEYDOWN, VK_UP, 0);
    SendMessageW(form.SEWorkPeriod.Handle(), WM_KEYUP, VK_UP, 0);
    EXPECT_EQ(form.SEWorkPeriod.Value(), 51);
    EXPECT_EQ(WindowText(form.SEWorkPeriod.Handle()), L"51");
    EXPECT_GE(changes, 1);

    form.SEWorkPeriod.SetValue(1440);
    SendMessageW(form.SEWorkPeriod.Handle(), WM_KEYDOWN, VK_UP, 0);
    SendMessageW(form.SEWorkPeriod.Handle(), WM_KEYUP, VK_UP, 0);
    EXPECT_EQ(form.SEWorkPeriod.Value(), 1440);

    SetWindowTextW(form.SEWorkPeriod.Handle(), L"nonsense");
    SendMessageW(form.SEWorkPeriod.Handle(), WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(form.SEWorkPeriod.Handle(), WM_KEYUP, VK_DOWN, 0);
    EXPECT_EQ(form.SEWorkPeriod.Value(), 1);
}

// ---- Time edit --------------------------------------------------------------------------

class HoursForm : public Form {
public:
    HoursForm()
        : Form(L"HoursForm", FormDesc{.caption = L"Hours",
                                      .clientWidth = 200,
                                      .clientHeight = 100,
                                      .font = {.name = L"Microsoft Sans Serif", .height = -12}}) {}
    // One component a line, as in the component table.
    // clang-format off
    TimeEdit TEStart{this, L"TEStart", {.left = 8, .top = 8, .width = 10, .tabOrder = 0}, 8 * 60};
    TimeEdit TEEnd{this, L"TEEnd", {.left = 8, .top = 40, .width = 120, .tabOrder = 1}, 18 * 60};
    // clang-format on
};

class TimeEdits : public ::testing::Test {
protected:
    void SetUp() override { form.Create(); }
    // The picker's own arrows, its child.
    static HWND Arrows(HWND picker) {
        return FindWindowExW(picker, nullptr, UPDOWN_CLASSW, nullptr);
    }
    // What the widest time needs in the control's font, in pixels, and what the
    // control has beside its arrows.
    static int Needed(HWND picker) {
        HDC dc = GetDC(picker);
        HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(picker, WM_GETFONT, 0, 0)));
        int widest = 0;
        for (const wchar_t* text : {L"00:00", L"88:88", L"44:44", L"22:22"}) {
            SIZE size{};
            GetTextExtentPoint32W(dc, text, 5, &size);
            widest = std::max<int>(widest, size.cx);
        }
        SelectObject(dc, old);
        ReleaseDC(picker, dc);
        return widest;
    }
    static int Room(HWND picker) {
        RECT client{}, arrows{};
        GetClientRect(picker, &client);
        if (HWND a = Arrows(picker)) GetWindowRect(a, &arrows);
        return client.right - (arrows.right - arrows.left);
    }
    HoursForm form;
};

TEST_F(TimeEdits, TheMinuteOfTheDayIsSetAndReadThroughThePicker) {
    ASSERT_EQ(form.TEStart.Minute(), 8 * 60) << "the described time is not shown";
    const std::pair<int, int> cases[] = {{0, 0},       {59, 59}, {60, 60},     {13 * 60 + 7, 787},
                                         {1439, 1439}, {-5, 0},  {1440, 1439}, {5000, 1439}};
    for (auto [set, shown] : cases) {
        SCOPED_TRACE(set);
        form.TEStart.SetMinute(set);
        EXPECT_EQ(form.TEStart.Minute(), shown);
        SYSTEMTIME time{};
        ASSERT_EQ(SendMessageW(form.TEStart.Handle(), DTM_GETSYSTEMTIME, 0,
                               reinterpret_cast<LPARAM>(&time)),
                  GDT_VALID);
        EXPECT_EQ(time.wHour * 60 + time.wMinute, shown);
    }
    // The other control kept its own.
    EXPECT_EQ(form.TEEnd.Minute(), 18 * 60);
}

// Hours and minutes typed as digits, each after a click on its field, as a user
// types them.
TEST_F(TimeEdits, TypedDigitsSetTheHoursAndTheMinutes) {
    form.Show();
    form.TEStart.SetFocus();
    ASSERT_TRUE(test::PumpUntil([&] { return form.TEStart.Focused(); }, 5000));
    int changes = 0;
    form.TEStart.OnChange = [&] { ++changes; };
    HWND picker = form.TEStart.Handle();
    const auto type = [&](wchar_t c) {
        SendMessageW(picker, WM_CHAR, c, 1);
        test::PumpFor(10);
    };
    // A click on the hours selects them (Wine's picker selects no field on focus alone).
    RECT client{};
    GetClientRect(picker, &client);
    ClickAt(picker, 4, client.bottom / 2);
    test::PumpFor(10);
    type(L'0');
    type(L'7');
    EXPECT_EQ(form.TEStart.Minute() / 60, 7) << "typed hours were not taken";
    // A click on the minutes, then two more digits.
    RECT arrows{};
    GetWindowRect(Arrows(picker), &arrows);
    ClickAt(picker, client.right - (arrows.right - arrows.left) - 6, client.bottom / 2);
    test::PumpFor(10);
    type(L'4');
    type(L'5');
    EXPECT_EQ(form.TEStart.Minute(), 7 * 60 + 45);
    EXPECT_GE(changes, 1);
}

// The width follows the text it shows: a described width smaller than the text
// grows, a larger one stays, at 96 DPI and after a change to 144 and back.
TEST_F(TimeEdits, TheWidthHoldsTheWidestTimeAtEveryDpi) {
    for (int dpi : {96, 144, 120, 96}) {
        SCOPED_TRACE(dpi);
        SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0);
        ASSERT_EQ(form.Dpi(), dpi);
        HWND small = form.TEStart.Handle();
        const int need = Needed(small);
        EXPECT_GT(need, 0);
        EXPECT_GE(Room(small), need)
            << "needs " << need << " px beside its arrows, has " << Room(small);
        EXPECT_GT(form.TEStart.Width(), 10) << "the described width was not grown";
        EXPECT_EQ(form.TEEnd.Width(), 120) << "a wide enough described width changed";
        EXPECT_GE(Room(form.TEEnd.Handle()), Needed(form.TEEnd.Handle()));
    }
}

// ---- Check-list box ----------------------------------------------------------------------

class UpdateListForm : public Form {
public:
    UpdateListForm()
        : Form(L"UpdateListForm",
               FormDesc{.caption = L"Updates", .clientWidth = 392, .clientHeight = 220}) {
        CLBUpdateList.OnClickCheck = [this] { ++clickChecks; };
    }
    // One component a line, as in the component table.
    // clang-format off
    CheckListBox CLBUpdateList{this, L"CLBUpdateList", {.left = 16, .top = 33, .width = 360, .height = 170, .itemHeight = 16}};
    // clang-format on
    int clickChecks = 0;
};

class CheckListBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        form.Create();
        list.AddItem(L"Tarvel.exe");
        list.AddItem(L"Help (2052)");
        list.AddItem(L"Music.mid", true);
        list.SetItemEnabled(1, false);
        form.Show();
    }
    int RowY(int index) {
        int height = static_cast<int>(SendMessageW(list.Handle(), LB_GETITEMHEIGHT, 0, 0));
        return index * height + height / 2;
    }
    UpdateListForm form;
    CheckListBox& list = form.CLBUpdateList;
};

TEST_F(CheckListBoxes, CodeSetsStateWithoutEvents) {
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(SendMessageW(list.Handle(), LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(list.CheckedCount(), 1);
    list.SetChecked(0, true);
    EXPECT_TRUE(list.Checked(0));
    EXPECT_FALSE(list.ItemEnabled(1));
    EXPECT_EQ(form.clickChecks, 0);
}

TEST_F(CheckListBoxes, ClickOnABoxTogglesEnabledItemsOnly) {
    ClickAt(list.Handle(), form.Scale(6), RowY(0));
    EXPECT_TRUE(list.Checked(0));
    EXPECT_EQ(list.ItemIndex(), 0);
    EXPECT_EQ(form.clickChecks, 1);

    ClickAt(list.Handle(), form.Scale(6), RowY(1));  // disabled
    EXPECT_FALSE(list.Checked(1));
    EXPECT_EQ(form.clickChecks, 1);

    ClickAt(list.Handle(), form.Scale(200), RowY(2));  // on the text: selects only
    EXPECT_TRUE(list.Checked(2));
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_EQ(form.clickChecks, 1);

    SendMessageW(list.Handle(), WM_CHAR, VK_SPACE, 0);  // Space toggles the selected one
    EXPECT_FALSE(list.Checked(2));
    EXPECT_EQ(form.clickChecks, 2);
    EXPECT_EQ(list.CheckedCount(), 1);
}

TEST_F(CheckListBoxes, ChangedTextKeepsTheSelection) {
    list.SetItemIndex(2);
    list.SetItemText(2, L"Music.mid -> Success!");
    EXPECT_EQ(list.ItemText(2), L"Music.mid -> Success!");
    wchar_t text[64] = L"";
    SendMessageW(list.Handle(), LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"Music.mid -> Success!");
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_EQ(SendMessageW(list.Handle(), LB_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(list.Checked(2));
}

// ---- Lists -----------------------------------------------------------------------------

class ListsForm : public Form {
public:
    ListsForm()
        : Form(L"ListsForm",
               FormDesc{.caption = L"Lists", .clientWidth = 300, .clientHeight = 200}) {}
    // One component a line, as in the component table.
    // clang-format off
    ListBox LBMusic{this, L"LBMusic", {.left = 16, .top = 10, .width = 140, .height = 150, .flags = Flag::Sorted | Flag::ShowHint, .itemHeight = 16}};
    ComboBox CBScreenSaver{this, L"CBScreenSaver", {.left = 170, .top = 10, .width = 120, .flags = Flag::Sorted, .itemHeight = 16}};
    // clang-format on
};

TEST(Lists, SortedListsKeepModelAndWindowInStep) {
    ListsForm form;
    form.LBMusic.AddItem(L"rain.m3u");  // before the window exists
    form.Create();
    int clicks = 0;
    form.LBMusic.OnClick = [&] { ++clicks; };
    for (const wchar_t* name : {L"Waves.wav", L"Birds.mid", L"b.mp3"}) form.LBMusic.AddItem(name);
    const std::vector<std::wstring> sorted{L"b.mp3", L"Birds.mid", L"rain.m3u", L"Waves.wav"};
    EXPECT_EQ(form.LBMusic.Items(), sorted);
    for (int i = 0; i < 4; ++i) {
        wchar_t text[64] = L"";
        SendMessageW(form.LBMusic.Handle(), LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(text, sorted[i]);
    }
    EXPECT_EQ(form.LBMusic.IndexOf(L"RAIN.M3U"), 2);
    EXPECT_EQ(form.LBMusic.IndexOf(L"none"), -1);

    form.LBMusic.SetItemIndex(1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(form.LBMusic.SelectedText(), L"Birds.mid");

    int h = form.LBMusic.ItemHeight();
    EXPECT_EQ(h, form.Scale(16));
    ClickAt(form.LBMusic.Handle(), 10, 3 * h + h / 2);
    EXPECT_EQ(form.LBMusic.ItemIndex(), 3);
    EXPECT_EQ(clicks, 1);

    EXPECT_EQ(form.LBMusic.ItemAtPos(POINT{10, h / 2}, true), 0);
    EXPECT_EQ(form.LBMusic.ItemAtPos(POINT{10, 6 * h}, true), -1);
    EXPECT_EQ(form.LBMusic.ItemAtPos(POINT{10, 6 * h}, false), 4);

    for (const wchar_t* name : {L"Mystify.scr", L"Bubbles.scr"}) form.CBScreenSaver.AddItem(name);
    EXPECT_EQ(form.CBScreenSaver.Items(),
              (std::vector<std::wstring>{L"Bubbles.scr", L"Mystify.scr"}));
    form.CBScreenSaver.SetItemIndex(form.CBScreenSaver.IndexOf(L"mystify.SCR"));
    EXPECT_EQ(form.CBScreenSaver.Text(), L"Mystify.scr");
    EXPECT_EQ(SendMessageW(form.CBScreenSaver.Handle(), CB_GETCURSEL, 0, 0), 1);
    form.CBScreenSaver.Clear();
    EXPECT_EQ(form.CBScreenSaver.ItemIndex(), -1);
    EXPECT_EQ(SendMessageW(form.CBScreenSaver.Handle(), CB_GETCOUNT, 0, 0), 0);
}

TEST(Lists, HintCanFollowTheItemUnderTheMouse) {
    ListsForm form;
    form.Create();
    for (const wchar_t* name : {L"A rather long name of a piece of music.mid", L"Birds.mid"})
        form.LBMusic.AddItem(name);
    // The entry-hint handler of a music list, written against the list's events.
    int remembered = -1;
    form.LBMusic.OnMouseMove = [&](int x, int y) {
        int index = form.LBMusic.ItemAtPos(POINT{x, y}, true);
        if (index == remembered) return;
        form.LBMusic.CancelHint();
        form.LBMusic.SetHint(index >= 0 ? form.LBMusic.Items()[index] : L"");
        remembered = index;
    };
    int h = form.LBMusic.ItemHeight();
    SendMessageW(form.LBMusic.Handle(), WM_MOUSEMOVE, 0, Point(10, h / 2));
    EXPECT_EQ(form.LBMusic.Hint(), L"A rather long name of a piece of music.mid");
    EXPECT_EQ(uitest::TooltipText(form.LBMusic), L"A rather long name of a piece of music.mid");
    SendMessageW(form.LBMusic.Handle(), WM_MOUSEMOVE, 0, Point(10, h + h / 2));
    EXPECT_EQ(uitest::TooltipText(form.LBMusic), L"Birds.mid");
    SendMessageW(form.LBMusic.Handle(), WM_MOUSEMOVE, 0, Point(10, 5 * h));
    EXPECT_EQ(form.LBMusic.Hint(), L"");
    EXPECT_EQ(uitest::TooltipText(form.LBMusic), L"");
}

// ---- Buttons, check boxes and radio buttons ------------------------------------------------

class ChoicesForm : public Form {
public:
    ChoicesForm()
        : Form(L"ChoicesForm",
               FormDesc{.caption = L"Choices", .clientWidth = 300, .clientHeight = 200}) {}
    // Declared before its action, as a component table lists them.
    // One component a line, as in the component table.
    // clang-format off
    Button BOK{this, L"BOK", {.left = 220, .top = 170, .width = 75, .height = 25}, &ActionOK};
    Panel PLeft{this, L"PLeft", {.left = 0, .top = 0, .width = 150, .height = 160}};
    RadioButton RA1{this, L"RA1", {.parent = &PLeft, .left = 8, .top = 8, .width = 100, .height = 17, .text = L"A1", .flags = Flag::Checked}};
    RadioButton RA2{this, L"RA2", {.parent = &PLeft, .left = 8, .top = 30, .width = 100, .height = 17, .text = L"A2"}};
    Panel PRight{this, L"PRight", {.left = 150, .top = 0, .width = 150, .height = 160}};
    RadioButton RB1{this, L"RB1", {.parent = &PRight, .left = 8, .top = 8, .width = 100, .height = 17, .text = L"B1", .flags = Flag::Checked}};
    RadioButton RB2{this, L"RB2", {.parent = &PRight, .left = 8, .top = 30, .width = 100, .height = 17, .text = L"B2"}};
    CheckBox CBInterrupt{this, L"CBInterrupt", {.parent = &PRight, .left = 8, .top = 60, .width = 100, .height = 17, .text = L"F4"}};
    ActionList Actions{this, L"Actions"};
    Action ActionOK{this, L"ActionOK", L"&OK", [this] { ++executed; }};
    // clang-format on
    int executed = 0;
};

bool Checked(const Control& c) {
    return SendMessageW(c.Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
bool TabStop(const Control& c) {
    return (GetWindowLongPtrW(c.Handle(), GWL_STYLE) & WS_TABSTOP) != 0;
}

TEST(Choices, RadioButtonsFormOneGroupPerParent) {
    ChoicesForm form;
    form.Create();
    EXPECT_TRUE(form.RA1.Checked() && Checked(form.RA1));
    EXPECT_TRUE(form.RB1.Checked() && Checked(form.RB1));
    EXPECT_TRUE(TabStop(form.RA1));
    EXPECT_FALSE(TabStop(form.RA2));

    form.RA2.SetChecked(true);
    EXPECT_FALSE(form.RA1.Checked());
    EXPECT_FALSE(Checked(form.RA1));
    EXPECT_TRUE(Checked(form.RA2));
    EXPECT_TRUE(form.RB1.Checked());
    EXPECT_TRUE(TabStop(form.RA2));
    EXPECT_FALSE(TabStop(form.RA1));

    int clicks = 0;
    form.RB2.OnClick = [&] { ++clicks; };
    SendMessageW(form.RB2.Handle(), BM_CLICK, 0, 0);  // the user's click
    EXPECT_TRUE(form.RB2.Checked());
    EXPECT_FALSE(form.RB1.Checked());
    EXPECT_TRUE(form.RA2.Checked());
    EXPECT_EQ(clicks, 1);

    SendMessageW(form.CBInterrupt.Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(form.CBInterrupt.Checked());
    form.CBInterrupt.SetChecked(false);
    EXPECT_FALSE(Checked(form.CBInterrupt));
}

TEST(Choices, ButtonFollowsAndExecutesItsAction) {
    ChoicesForm form;
    form.Create();
    EXPECT_EQ(WindowText(form.BOK.Handle()), L"&OK");
    form.ActionOK.SetCaption(L"&Fine");
    EXPECT_EQ(form.BOK.Caption(), L"&Fine");
    EXPECT_EQ(WindowText(form.BOK.Handle()), L"&Fine");

    SendMessageW(form.BOK.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(form.executed, 1);

    form.ActionOK.SetEnabled(false);
    EXPECT_FALSE(form.BOK.Enabled());
    EXPECT_FALSE(IsWindowEnabled(form.BOK.Handle()));
    form.BOK.Click();
    EXPECT_EQ(form.executed, 1);
    form.ActionOK.SetEnabled(true);
    EXPECT_TRUE(IsWindowEnabled(form.BOK.Handle()));
}

// ---- Labels and images -----------------------------------------------------------------

class LinkForm : public Form {
public:
    LinkForm()
        : Form(L"LinkForm", FormDesc{.caption = L"Link", .clientWidth = 300, .clientHeight = 100}) {
    }
    // One component a line, as in the component table.
    // clang-format off
    Label LWebSite{this, L"LWebSite", {.left = 11, .top = 10, .width = 180, .height = 15, .text = L"Visit Tarvel homepage.",
                                       .flags = Flag::FixedSize | Flag::HandCursor | Flag::ShowHint,
                                       .alignment = TextAlign::Center, .font = {.underline = true, .color = clr::Blue}}};
    Label LRight{this, L"LRight", {.left = 100, .top = 40, .width = 100, .text = L"x", .alignment = TextAlign::Right}};
    Label LAuto{this, L"LAuto", {.left = 20, .top = 70, .text = L"Alert me"}};
    // clang-format on
};

TEST(Labels, MouseEventsAndHandCursor) {
    LinkForm form;
    form.Create();
    std::vector<std::string> events;
    form.LWebSite.OnMouseEnter = [&] { events.push_back("enter"); };
    form.LWebSite.OnMouseLeave = [&] { events.push_back("leave"); };
    form.LWebSite.OnClick = [&] { events.push_back("click"); };
    HWND label = form.LWebSite.Handle();
    SendMessageW(label, WM_MOUSEMOVE, 0, Point(5, 5));
    SendMessageW(label, WM_MOUSEMOVE, 0, Point(6, 5));
    ClickAt(label, 6, 5);
    SendMessageW(label, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "click", "leave"}));

    EXPECT_TRUE(SendMessageW(label, WM_SETCURSOR, reinterpret_cast<WPARAM>(label),
                             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
}

TEST(Labels, AutoSizeFitsTheCaptionAndFixedSizeStays) {
    LinkForm form;
    form.Create();
    form.LWebSite.SetCaption(L"A much longer caption than the label was designed for");
    EXPECT_EQ(form.LWebSite.Width(), 180);

    int width = form.LAuto.Width();
    EXPECT_GT(width, 0);
    form.LAuto.SetCaption(L"Alert me to have a rest in");
    EXPECT_GT(form.LAuto.Width(), width);
    RECT r;
    GetWindowRect(form.LAuto.Handle(), &r);
    EXPECT_EQ(r.right - r.left, form.Scale(form.LAuto.Width()));

    // A right-aligned label grows to the left.
    int right = form.LRight.Left() + form.LRight.Width();
    form.LRight.SetCaption(L"a wider text");
    EXPECT_EQ(form.LRight.Left() + form.LRight.Width(), right);
}

// ---- Layout ----------------------------------------------------------------------------

class PanelsForm : public Form {
public:
    PanelsForm()
        : Form(L"PanelsForm",
               FormDesc{.caption = L"Panels", .clientWidth = 352, .clientHeight = 276}) {}
    // One component a line, as in the component table.
    // clang-format off
    Panel PanelLeft{this, L"PanelLeft", {.width = 150, .flags = Flag::NoBevel, .align = Align::Left}};
    Panel PanelRight{this, L"PanelRight", {.flags = Flag::NoBevel, .align = Align::Client}};
    Panel PanelBottom{this, L"PanelBottom", {.height = 120, .flags = Flag::NoBevel, .align = Align::Bottom}};
    Memo MThanks{this, L"MThanks", {.parent = &PanelBottom, .left = 16, .top = 5, .width = 320, .height = 110}};
    // clang-format on
};

TEST(Layout, AlignedPanelsShareTheClientArea) {
    PanelsForm form;
    form.Create();
    auto bounds = [](const Control& c) {
        return std::vector<int>{c.Left(), c.Top(), c.Width(), c.Height()};
    };
    EXPECT_EQ(bounds(form.PanelBottom), (std::vector<int>{0, 156, 352, 120}));
    EXPECT_EQ(bounds(form.PanelLeft), (std::vector<int>{0, 0, 150, 156}));
    EXPECT_EQ(bounds(form.PanelRight), (std::vector<int>{150, 0, 202, 156}));
    RECT client;
    GetClientRect(form.Handle(), &client);
    EXPECT_EQ(client.right, form.Scale(352));
    EXPECT_EQ(client.bottom, form.Scale(276));
    RECT memo;
    GetWindowRect(form.MThanks.Handle(), &memo);
    MapWindowPoints(nullptr, form.PanelBottom.Handle(), reinterpret_cast<POINT*>(&memo), 2);
    EXPECT_EQ(memo.left, form.Scale(16));
    EXPECT_EQ(memo.top, form.Scale(5));
}

// ---- Memo ------------------------------------------------------------------------------

TEST(Memos, LinesAndUserEditsStayInStep) {
    PanelsForm form;
    form.Create();
    form.MThanks.SetText(L"one\r\ntwo\nthree\r\n");
    EXPECT_EQ(form.MThanks.Lines(), (std::vector<std::wstring>{L"one", L"two", L"three"}));
    EXPECT_EQ(WindowText(form.MThanks.Handle()), L"one\r\ntwo\r\nthree");
    form.MThanks.AddLine(L"");
    form.MThanks.AddLine(L"five");
    EXPECT_EQ(form.MThanks.LineCount(), 5);
    int changes = 0;
    form.MThanks.OnChange = [&] { ++changes; };
    // As the user types (a multi-line edit reports no change for WM_SETTEXT).
    SendMessageW(form.MThanks.Handle(), EM_SETSEL, 0, -1);
    SendMessageW(form.MThanks.Handle(), EM_REPLACESEL, TRUE,
                 reinterpret_cast<LPARAM>(L"typed\r\ntext"));
    EXPECT_EQ(form.MThanks.Lines(), (std::vector<std::wstring>{L"typed", L"text"}));
    EXPECT_EQ(changes, 1);
}

// ---- Page control ----------------------------------------------------------------------

class PagesForm : public Form {
public:
    PagesForm()
        : Form(L"PagesForm",
               FormDesc{.caption = L"Pages", .clientWidth = 392, .clientHeight = 366}) {}
    // One component a line, as in the component table.
    // clang-format off
    PageControl PageControl1{this, L"PageControl", {.left = 0, .top = 0, .width = 392, .height = 334}};
    TabSheet TabSheet0{this, L"TabSheet0", {.parent = &PageControl1, .text = L"General"}};
    TabSheet TabSheet1{this, L"TabSheet1", {.parent = &PageControl1, .text = L"Music"}};
    Label LOnMusic{this, L"LOnMusic", {.parent = &TabSheet1, .left = 8, .top = 8, .text = L"music"}};
    // clang-format on
};

TEST(Pages, UserChoosesAPageByItsTab) {
    PagesForm form;
    form.Create();
    form.Show();
    EXPECT_EQ(form.PageControl1.ActivePageIndex(), 0);
    EXPECT_TRUE(IsWindowVisible(form.TabSheet0.Handle()));
    EXPECT_FALSE(IsWindowVisible(form.TabSheet1.Handle()));
    int changes = 0;
    form.PageControl1.OnChange = [&] { ++changes; };

    RECT tab{};
    SendMessageW(form.PageControl1.Handle(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
    ClickAt(form.PageControl1.Handle(), (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    EXPECT_EQ(form.PageControl1.ActivePageIndex(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(IsWindowVisible(form.LOnMusic.Handle()));
    EXPECT_FALSE(IsWindowVisible(form.TabSheet0.Handle()));

    form.PageControl1.SetActivePageIndex(0);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(IsWindowVisible(form.TabSheet0.Handle()));
    EXPECT_EQ(SendMessageW(form.PageControl1.Handle(), TCM_GETCURSEL, 0, 0), 0);
    // Pages fill the page control below the tabs.
    EXPECT_GT(form.TabSheet0.Top(), 10);
    EXPECT_GT(form.TabSheet0.Width(), 380);
}

}  // namespace
