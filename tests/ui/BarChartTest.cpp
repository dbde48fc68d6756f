// The bar chart's layout without a window: where the bars, labels and legend go,
// which labels are thinned, and which item the pointer is on.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ui/BarChart.h"

namespace {

std::vector<BarChartItem> Items(size_t count) {
    std::vector<BarChartItem> items;
    for (size_t i = 0; i < count; ++i)
        items.push_back({L"d" + std::to_wstring(i), static_cast<int>(i % 5),
                         static_cast<int>(i % 3), static_cast<int>(2 * i)});
    return items;
}

BarChartLayout::Input Sized(int width, int height, int labelWidth, size_t count) {
    BarChartLayout::Input input;
    input.width = width;
    input.height = height;
    input.lineHeight = 15;
    input.gap = 4;
    input.labelWidths.assign(count, labelWidth);
    input.legendWidths = {90, 150, 120};
    return input;
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

bool Apart(const RECT& a, const RECT& b) {
    return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
}

TEST(BarChartLayout, BarsStandOnTheBaseInTheirOwnSlots) {
    const auto items = Items(14);
    const BarChartLayout layout(items, Sized(536, 150, 30, items.size()));
    const RECT plot = layout.Plot();
    for (size_t i = 0; i < items.size(); ++i) {
        const RECT slot = layout.Slot(i);
        for (const RECT& bar : {layout.Lower(i), layout.Upper(i), layout.Thin(i)}) {
            EXPECT_TRUE(Inside(bar, slot)) << i;
            EXPECT_LE(bar.bottom, plot.bottom) << i;
            EXPECT_GE(bar.top, plot.top) << i;
        }
        // The upper part sits on the lower one; the thin bar stands apart beside them.
        EXPECT_EQ(layout.Lower(i).bottom, plot.bottom) << i;
        EXPECT_EQ(layout.Upper(i).bottom, layout.Lower(i).top) << i;
        EXPECT_LE(layout.Lower(i).right, layout.Thin(i).left) << i;
        EXPECT_LT(layout.Thin(i).right - layout.Thin(i).left,
                  layout.Lower(i).right - layout.Lower(i).left)
            << i;
        if (i) {
            EXPECT_EQ(layout.Slot(i).left, layout.Slot(i - 1).right) << i;
        }
    }
}

TEST(BarChartLayout, TheTallestBarsReachTheTopEachOnItsOwnScale) {
    std::vector<BarChartItem> items = {{L"a", 2, 1, 10}, {L"b", 4, 2, 5}, {L"c", 0, 0, 0}};
    const BarChartLayout layout(items, Sized(300, 200, 20, items.size()));
    const RECT plot = layout.Plot();
    // 6 is the most rests: item b reaches the top; 10 short breaks: item a does.
    EXPECT_EQ(layout.Upper(1).top, plot.top);
    EXPECT_EQ(layout.Thin(0).top, plot.top);
    EXPECT_GT(layout.Upper(0).top, plot.top);
    // Half the most: half the height, to the pixel.
    EXPECT_NEAR(layout.Thin(1).bottom - layout.Thin(1).top, (plot.bottom - plot.top) / 2.0, 1.0);
    // Nothing to show: no height at all.
    EXPECT_EQ(layout.Lower(2).top, layout.Lower(2).bottom);
    EXPECT_EQ(layout.Upper(2).top, layout.Upper(2).bottom);
    EXPECT_EQ(layout.Thin(2).top, layout.Thin(2).bottom);
}

TEST(BarChartLayout, LabelsThatWouldTouchAreThinnedTheLastKept) {
    const struct {
        int width;
        int labelWidth;
        bool everyOne;
    } cases[] = {
        {536, 30, true},    // 38 pixels a day: each label fits
        {536, 60, false},   // "12/31/2027" in a wide font: every other one
        {300, 70, false},   // a narrow chart: fewer still
        {900, 120, false},  // a high DPI with a long format
    };
    for (const auto& c : cases) {
        const auto items = Items(14);
        const BarChartLayout layout(items, Sized(c.width, 180, c.labelWidth, items.size()));
        std::vector<RECT> shown;
        for (size_t i = 0; i < items.size(); ++i)
            if (layout.LabelShown(i)) shown.push_back(layout.Label(i));
        EXPECT_TRUE(layout.LabelShown(items.size() - 1)) << c.width << " " << c.labelWidth;
        EXPECT_EQ(shown.size() == items.size(), c.everyOne) << c.width << " " << c.labelWidth;
        EXPECT_GE(shown.size(), 2u) << c.width << " " << c.labelWidth;
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_GE(shown[i].left, 0);
            EXPECT_LE(shown[i].right, c.width);
            EXPECT_EQ(shown[i].right - shown[i].left, c.labelWidth);
            EXPECT_GE(shown[i].top, layout.Plot().bottom);
            EXPECT_LE(shown[i].bottom, 180);
            if (i) {
                EXPECT_TRUE(Apart(shown[i - 1], shown[i])) << c.width << " " << i;
            }
        }
    }
}

TEST(BarChartLayout, TheLegendWrapsWithinTheWidthAboveThePlot) {
    const auto items = Items(14);
    for (const int width : {536, 260, 200}) {
        const BarChartLayout layout(items, Sized(width, 200, 20, items.size()));
        for (size_t e = 0; e < 3; ++e) {
            const RECT swatch = layout.Swatch(e), text = layout.LegendText(e);
            EXPECT_GE(swatch.left, 0) << width;
            EXPECT_LE(text.right, width) << width << " entry " << e;
            EXPECT_LE(swatch.right, text.left) << width;
            EXPECT_LE(text.bottom, layout.Plot().top) << width;
            if (e) {
                EXPECT_TRUE(Apart(layout.LegendText(e - 1), text)) << width;
            }
        }
    }
    // Wide: one row; narrow: more rows, so the plot starts lower.
    const BarChartLayout wide(items, Sized(536, 200, 20, items.size()));
    const BarChartLayout narrow(items, Sized(200, 200, 20, items.size()));
    EXPECT_EQ(wide.LegendText(0).top, wide.LegendText(2).top);
    EXPECT_GT(narrow.LegendText(2).top, narrow.LegendText(0).top);
    EXPECT_GT(narrow.Plot().top, wide.Plot().top);
}

TEST(BarChartLayout, ThePointerHitsTheSlotUnderIt) {
    const auto items = Items(14);
    const BarChartLayout layout(items, Sized(536, 150, 30, items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        const RECT slot = layout.Slot(i);
        const int middle = (slot.top + slot.bottom) / 2;
        EXPECT_EQ(layout.HitTest(slot.left, middle), static_cast<int>(i));
        EXPECT_EQ(layout.HitTest(slot.right - 1, middle), static_cast<int>(i));
        // The label row under the bars belongs to its day too.
        EXPECT_EQ(layout.HitTest((slot.left + slot.right) / 2, layout.Label(i).top + 1),
                  static_cast<int>(i));
    }
    // Outside the slots, and over the legend: no day.
    EXPECT_EQ(layout.HitTest(layout.Plot().left - 1, layout.Plot().bottom - 1), -1);
    EXPECT_EQ(layout.HitTest(layout.Plot().right, layout.Plot().bottom - 1), -1);
    EXPECT_EQ(layout.HitTest(layout.Plot().left + 1, layout.Plot().top - 1), -1);
    EXPECT_EQ(layout.HitTest(layout.Plot().left + 1, 150), -1);
    // No items: nothing to hit.
    const BarChartLayout empty({}, Sized(536, 150, 30, 0));
    EXPECT_EQ(empty.HitTest(268, 75), -1);
}

}  // namespace
