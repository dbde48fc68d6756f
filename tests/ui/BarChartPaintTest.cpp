// The bar chart as it shows on the screen: each series in its own colour, and in
// high contrast the system's colours, the lower part solid and the others hatched,
// so the series stay apart without colour.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>

#include "tests/support/Processes.h"
#include "ui/BarChart.h"
#include "ui/Form.h"

namespace {

class ChartForm : public Form {
public:
    ChartForm()
        : Form(L"ChartForm", FormDesc{.caption = L"Chart",
                                      .clientWidth = 300,
                                      .clientHeight = 200,
                                      .position = FormPosition::ScreenCenter}) {}
    // One component a line, as in the component table.
    // clang-format off
    BarChart Chart{this, L"Chart", {.left = 0, .top = 0, .width = 300, .height = 200}};
    // clang-format on
};

// The colours seen inside a rectangle of the window, its outline left out.
std::set<COLORREF> ColoursIn(HWND window, RECT r) {
    std::set<COLORREF> seen;
    HDC dc = GetDC(window);
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
        for (int x = r.left + 1; x < r.right - 1; ++x) seen.insert(GetPixel(dc, x, y));
    ReleaseDC(window, dc);
    return seen;
}

TEST(BarChartPaint, EachSeriesKeepsItsLookAlsoInHighContrast) {
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT), back = GetSysColor(COLOR_WINDOW),
                   highlight = GetSysColor(COLOR_HIGHLIGHT);
    const struct {
        const char* name;
        bool contrast;
        std::set<COLORREF> lower, upper, thin;
    } cases[] = {
        {"colours", false, {RGB(56, 142, 60)}, {RGB(239, 131, 0)}, {RGB(48, 110, 200)}},
        {"high contrast", true, {text}, {text, back}, {highlight, back}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChartForm form;
        form.Chart.HighContrastOn = [&] { return c.contrast; };
        form.Chart.SetItems({{L"1", 4, 4, 8}, {L"2", 2, 1, 3}, {L"3", 0, 0, 0}});
        form.Chart.SetLegend(L"Lower", L"Upper", L"Thin");
        form.Show();
        ASSERT_TRUE(test::PumpUntil([&] { return form.Visible(); }, 5000));
        test::PumpFor(200);
        const BarChartLayout layout = form.Chart.Layout();
        EXPECT_EQ(ColoursIn(form.Chart.Handle(), layout.Lower(0)), c.lower);
        EXPECT_EQ(ColoursIn(form.Chart.Handle(), layout.Upper(0)), c.upper);
        EXPECT_EQ(ColoursIn(form.Chart.Handle(), layout.Thin(0)), c.thin);
        // The legend's swatches show the same looks.
        EXPECT_EQ(ColoursIn(form.Chart.Handle(), layout.Swatch(0)), c.lower);
        form.Close();
    }
}

}  // namespace
