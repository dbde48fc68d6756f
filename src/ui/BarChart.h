// A bar chart of categories side by side: per category a main bar of two stacked
// parts (lower and upper) and, beside it, a thin bar of a second series on its own
// scale (no axis: the values show through the pointer callback). A legend above,
// a label under each category (thinned when they would not fit), and a text in
// place of the bars when there is nothing to show. Drawn double-buffered, its sizes
// from the font, so it follows the DPI; in high contrast the system's colours with
// hatches and outlines tell the series apart.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/StdControls.h"

struct BarChartItem {
    std::wstring label;
    int lower = 0;  // the main bar's lower part
    int upper = 0;  // stacked on it
    int thin = 0;   // the thin bar beside it
};

// Where everything goes, in client pixels, from sizes measured beforehand: no
// window needed, so tests check it directly.
class BarChartLayout {
public:
    struct Input {
        int width = 0;
        int height = 0;
        int lineHeight = 0;             // of the font's text
        int gap = 0;                    // the small spacing, scaled to the DPI
        std::vector<int> labelWidths;   // per item
        std::vector<int> legendWidths;  // per legend entry, the text alone
    };

    BarChartLayout(const std::vector<BarChartItem>& items, const Input& input);

    // The area the bars stand in (above the labels, below the legend).
    const RECT& Plot() const { return plot_; }
    // The whole column of an item, legend excluded: what the pointer hits.
    RECT Slot(size_t item) const;
    RECT Lower(size_t item) const;
    RECT Upper(size_t item) const;
    RECT Thin(size_t item) const;
    // Where the label goes, and whether it is drawn (labels too wide are thinned,
    // the last one always kept).
    RECT Label(size_t item) const;
    bool LabelShown(size_t item) const;
    // The swatch and the text of a legend entry.
    RECT Swatch(size_t entry) const;
    RECT LegendText(size_t entry) const;
    // The item under a client point, or -1.
    int HitTest(int x, int y) const;
    size_t Count() const { return count_; }

private:
    RECT BarBox(size_t item) const;  // the main bar's full column width, plot height
    int Scaled(int value, int top, int of) const;
    bool LabelsApart() const;

    std::vector<BarChartItem> items_;
    Input input_;
    size_t count_ = 0;
    RECT plot_{};
    int slotWidth_ = 0;
    int labelStep_ = 1;
    int maxMain_ = 0;
    int maxThin_ = 0;
    std::vector<RECT> swatches_, legendTexts_;
};

class BarChart : public GraphicControl {
public:
    BarChart(Form* owner, std::wstring name, ControlDesc desc);

    const std::vector<BarChartItem>& Items() const { return items_; }
    void SetItems(std::vector<BarChartItem> items);
    // The legend's three entries: lower part, upper part, thin bar.
    void SetLegend(std::wstring lower, std::wstring upper, std::wstring thin);
    const std::vector<std::wstring>& Legend() const { return legend_; }
    // Shown in place of the bars while there are no items.
    const std::wstring& EmptyText() const { return emptyText_; }
    void SetEmptyText(const std::wstring& text);
    // The item under the pointer, -1 when none.
    int Pointed() const { return pointed_; }
    // The layout for the window's size now.
    BarChartLayout Layout() const;
    // Whether the system's high-contrast setting is on.
    static bool HighContrast();
    // Asked at each painting whether to draw the high-contrast way: the system's
    // setting, unless a test stands in.
    std::function<bool()> HighContrastOn = &BarChart::HighContrast;

    // The pointer moved onto another item, or off all of them (-1).
    std::function<void(int item)> OnPoint;

protected:
    const wchar_t* WindowClassName() const override;
    void Paint(HDC dc, const RECT& client) override;
    // Paint fills the whole face in its buffer, background with it.
    void PaintBackground(HDC, const RECT&) override {}
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Point(int item);
    BarChartLayout LayoutIn(HDC dc, const RECT& client) const;

    std::vector<BarChartItem> items_;
    std::vector<std::wstring> legend_;
    std::wstring emptyText_;
    int pointed_ = -1;
};
