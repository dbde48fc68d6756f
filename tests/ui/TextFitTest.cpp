// Controls laid out from their measured captions: what grows, what moves along
// and what the form does when its controls need more room.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Fit.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Controls.h"
#include "ui/TextFit.h"

namespace {

const wchar_t kLong[] = L"A caption far longer than the box made for it";

// Designed with room for short English texts; the tests give longer ones.
class FitForm : public Form {
public:
    explicit FitForm(std::wstring first)
        : Form(L"FitForm", FormDesc{.caption = L"Fit",
                                    .clientWidth = 240,
                                    .clientHeight = 140,
                                    .font = {.name = L"Tahoma", .height = -11}}),
          first_(std::move(first)) {}
    void FormCreate() override { BFirst.SetCaption(first_); }

    // One component a line, as in the component table.
    // clang-format off
    Button BFirst{this, L"BFirst", {.left = 10, .top = 10, .width = 60, .height = 24, .text = L"&One"}};
    Button BSecond{this, L"BSecond", {.left = 80, .top = 10, .width = 60, .height = 24, .text = L"&Two"}};
    RadioGroup RGFrame{this, L"RGFrame", {.left = 10, .top = 50, .width = 150, .height = 50, .text = L"Frame"}};
    RadioButton RBInside{this, L"RBInside",
                         {.left = 20, .top = 70, .width = 120, .height = 17, .text = L"Short"}};
    Label LWide{this, L"LWide",
                {.left = 10, .top = 110, .width = 100, .height = 15, .text = L"Centred",
                 .flags = Flag::FixedSize, .alignment = TextAlign::Center}};
    // clang-format on

private:
    std::wstring first_;
};

TEST(TextFit, ShortTextsKeepTheDesignAndALongOneGrowsItsButtonAndMovesItsNeighbour) {
    const struct {
        const wchar_t* first;
        bool grows;
    } cases[] = {{L"&One", false}, {kLong, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Narrow(c.first));
        FitForm form(c.first);
        form.Create();
        // As wide as the button itself says it needs (the program carries the manifest).
        const SIZE ideal = test::IdealSize(form.BFirst.Handle());
        ASSERT_GT(ideal.cx, 0) << "the button gives no ideal size";
        RECT client{};
        GetClientRect(form.BFirst.Handle(), &client);
        EXPECT_GE(client.right, ideal.cx);
        EXPECT_GE(client.bottom, ideal.cy);
        EXPECT_EQ(form.BFirst.Width() > 60, c.grows);
        // The neighbour on the line keeps its size and stays to the right, clear of it.
        EXPECT_EQ(form.BSecond.Width(), 60);
        EXPECT_GE(form.BSecond.Left(), form.BFirst.Left() + form.BFirst.Width());
        EXPECT_EQ(form.BSecond.Left() > 80, c.grows);
        // The form grows so the moved neighbour stays inside it.
        EXPECT_LE(form.BSecond.Left() + form.BSecond.Width(), form.ClientWidth());
        EXPECT_EQ(form.ClientWidth() > 240, c.grows);
        // Controls below the line stay where they were.
        EXPECT_EQ(form.RGFrame.Left(), 10);
        EXPECT_EQ(form.RBInside.Left(), 20);
    }
}

TEST(TextFit, AFrameTakesInWhatItHoldsAndACentredLabelGrowsOnBothSides) {
    FitForm form(L"&One");
    form.RBInside.SetCaption(kLong);
    form.LWide.SetCaption(L"A centred, wider text");
    form.Create();
    // The box grew to its text; the frame keeps its inset of 20 after it.
    EXPECT_GT(form.RBInside.Width(), 120);
    EXPECT_EQ(form.RGFrame.Left() + form.RGFrame.Width(),
              form.RBInside.Left() + form.RBInside.Width() + 20);
    EXPECT_LE(form.RGFrame.Left() + form.RGFrame.Width(), form.ClientWidth());
    // The label's middle stays where it was designed.
    EXPECT_GT(form.LWide.Width(), 100);
    EXPECT_LT(form.LWide.Left(), 10);
    const int middle = form.LWide.Left() + form.LWide.Width() / 2;
    if (form.LWide.Left() > 0) {
        EXPECT_NEAR(middle, 60, 1);
    }
}

TEST(TextFit, FittingAgainChangesNothing) {
    FitForm form(kLong);
    form.RBInside.SetCaption(kLong);
    form.Create();
    const RECT before[] = {
        {form.BFirst.Left(), form.BFirst.Top(), form.BFirst.Width(), form.BFirst.Height()},
        {form.BSecond.Left(), form.BSecond.Top(), form.BSecond.Width(), form.BSecond.Height()},
        {form.RGFrame.Left(), form.RGFrame.Top(), form.RGFrame.Width(), form.RGFrame.Height()}};
    const int width = form.ClientWidth();
    FitToTexts(form);
    const RECT after[] = {
        {form.BFirst.Left(), form.BFirst.Top(), form.BFirst.Width(), form.BFirst.Height()},
        {form.BSecond.Left(), form.BSecond.Top(), form.BSecond.Width(), form.BSecond.Height()},
        {form.RGFrame.Left(), form.RGFrame.Top(), form.RGFrame.Width(), form.RGFrame.Height()}};
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(EqualRect(&before[i], &after[i])) << i;
    EXPECT_EQ(form.ClientWidth(), width);
}

}  // namespace
