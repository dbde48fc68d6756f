#include "ui/BarChart.h"

#include <windowsx.h>

#include <algorithm>
#include <optional>

#include "base/Handles.h"
#include "ui/Form.h"

namespace {

constexpr size_t LegendEntries = 3;

RECT Box(int left, int top, int right, int bottom) { return RECT{left, top, right, bottom}; }

int TextWidth(HDC dc, const std::wstring& text) {
    SIZE size{};
    if (text.empty() ||
        !GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size))
        return 0;
    return size.cx;
}

// How one series is painted: its fill and, in high contrast, a hatch and an outline.
struct SeriesLook {
    COLORREF color;
    int hatch;  // -1: solid
    bool outline;
};

void FillBar(HDC dc, const RECT& bar, const SeriesLook& look, COLORREF background) {
    if (bar.right <= bar.left || bar.bottom <= bar.top) return;
    UniqueHBrush brush(look.hatch < 0 ? CreateSolidBrush(look.color)
                                      : CreateHatchBrush(look.hatch, look.color));
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, background);
    if (brush) FillRect(dc, &bar, brush.get());
    if (look.outline) {
        UniqueHBrush frame(CreateSolidBrush(look.color));
        if (frame) FrameRect(dc, &bar, frame.get());
    }
}

}  // namespace

// ---- Layout ----------------------------------------------------------------------------

BarChartLayout::BarChartLayout(const std::vector<BarChartItem>& items, const Input& input)
    : items_(items), input_(input), count_(items.size()) {
    const int gap = std::max(1, input.gap);
    const int line = std::max(1, input.lineHeight);
    // The legend runs in rows from the top left, an entry wrapping whole.
    int x = gap, y = gap;
    for (size_t i = 0; i < input.legendWidths.size(); ++i) {
        const int need = line + gap + input.legendWidths[i];
        if (x > gap && x + need > input.width - gap) {
            x = gap;
            y += line + gap;
        }
        swatches_.push_back(Box(x, y + line / 6, x + line - line / 3, y + line - line / 6));
        legendTexts_.push_back(Box(x + line + gap / 2, y, x + need, y + line));
        x += need + 3 * gap;
    }
    const int top = input.legendWidths.empty() ? gap : y + line + 2 * gap;
    const int bottom = input.height - gap - line - gap;
    plot_ = Box(gap, top, std::max(gap, input.width - gap), std::max(top, bottom));
    if (count_ == 0) return;
    const int width = plot_.right - plot_.left;
    slotWidth_ = width / static_cast<int>(count_);
    // What the slots leave over goes to both sides alike.
    plot_.left += (width - slotWidth_ * static_cast<int>(count_)) / 2;
    plot_.right = plot_.left + slotWidth_ * static_cast<int>(count_);
    int widest = 0;
    for (size_t i = 0; i < count_ && i < input.labelWidths.size(); ++i)
        widest = std::max(widest, input.labelWidths[i]);
    if (slotWidth_ > 0) labelStep_ = std::max(1, (widest + gap + slotWidth_ - 1) / slotWidth_);
    // The labels at the ends are held inside the chart and may come nearer their
    // neighbours: fewer labels, until none touches the next.
    while (labelStep_ < static_cast<int>(count_) && !LabelsApart()) ++labelStep_;
    for (const auto& item : items_) {
        maxMain_ = std::max(maxMain_, std::max(0, item.lower) + std::max(0, item.upper));
        maxThin_ = std::max(maxThin_, std::max(0, item.thin));
    }
}

RECT BarChartLayout::Slot(size_t item) const {
    const int left = plot_.left + slotWidth_ * static_cast<int>(item);
    return Box(left, plot_.top, left + slotWidth_, input_.height);
}

int BarChartLayout::Scaled(int value, int top, int of) const {
    if (of <= 0 || value <= 0) return 0;
    return MulDiv(value, plot_.bottom - top, of);
}

RECT BarChartLayout::BarBox(size_t item) const {
    const RECT slot = Slot(item);
    const int margin = std::max(1, slotWidth_ / 6);
    const int inner = std::max(0, slotWidth_ - 2 * margin);
    const int thin = std::max(1, inner / 4);
    const int space = std::max(1, inner / 10);
    const int main = std::max(1, inner - thin - space);
    return Box(slot.left + margin, plot_.top, slot.left + margin + main, plot_.bottom);
}

RECT BarChartLayout::Lower(size_t item) const {
    RECT bar = BarBox(item);
    bar.top = plot_.bottom - Scaled(std::max(0, items_[item].lower), plot_.top, maxMain_);
    return bar;
}

RECT BarChartLayout::Upper(size_t item) const {
    RECT bar = BarBox(item);
    const int lower = std::max(0, items_[item].lower);
    bar.bottom = plot_.bottom - Scaled(lower, plot_.top, maxMain_);
    bar.top = plot_.bottom - Scaled(lower + std::max(0, items_[item].upper), plot_.top, maxMain_);
    return bar;
}

RECT BarChartLayout::Thin(size_t item) const {
    const RECT main = BarBox(item);
    const RECT slot = Slot(item);
    const int margin = std::max(1, slotWidth_ / 6);
    const int inner = std::max(0, slotWidth_ - 2 * margin);
    const int space = std::max(1, inner / 10);
    RECT bar = Box(main.right + space, plot_.top, slot.right - margin, plot_.bottom);
    if (bar.right <= bar.left) bar.right = bar.left + 1;
    bar.top = plot_.bottom - Scaled(std::max(0, items_[item].thin), plot_.top, maxThin_);
    return bar;
}

RECT BarChartLayout::Label(size_t item) const {
    const RECT slot = Slot(item);
    const int width = item < input_.labelWidths.size() ? input_.labelWidths[item] : 0;
    int left = (slot.left + slot.right - width) / 2;
    // Held inside the chart: the first and last labels may be wider than their slots.
    left = std::min(left, input_.width - width);
    left = std::max(left, 0);
    const int top = plot_.bottom + std::max(1, input_.gap);
    return Box(left, top, left + width, top + input_.lineHeight);
}

bool BarChartLayout::LabelsApart() const {
    std::optional<RECT> before;
    for (size_t i = 0; i < count_; ++i) {
        if (!LabelShown(i)) continue;
        const RECT label = Label(i);
        if (before && before->right + std::max(1, input_.gap) > label.left) return false;
        before = label;
    }
    return true;
}

bool BarChartLayout::LabelShown(size_t item) const {
    return item < count_ && (count_ - 1 - item) % static_cast<size_t>(labelStep_) == 0;
}

RECT BarChartLayout::Swatch(size_t entry) const {
    return entry < swatches_.size() ? swatches_[entry] : RECT{};
}

RECT BarChartLayout::LegendText(size_t entry) const {
    return entry < legendTexts_.size() ? legendTexts_[entry] : RECT{};
}

int BarChartLayout::HitTest(int x, int y) const {
    if (count_ == 0 || slotWidth_ <= 0) return -1;
    if (x < plot_.left || x >= plot_.right || y < plot_.top || y >= input_.height) return -1;
    return (x - plot_.left) / slotWidth_;
}

// ---- Control ---------------------------------------------------------------------------

BarChart::BarChart(Form* owner, std::wstring name, ControlDesc desc)
    : GraphicControl(owner, std::move(name), ComponentKind::Custom, std::move(desc)) {}

const wchar_t* BarChart::WindowClassName() const {
    RegisterWindowClass(L"TarvelBarChart", CS_HREDRAW | CS_VREDRAW);
    return L"TarvelBarChart";
}

void BarChart::SetItems(std::vector<BarChartItem> items) {
    items_ = std::move(items);
    if (pointed_ >= static_cast<int>(items_.size())) pointed_ = -1;
    Invalidate();
}

void BarChart::SetLegend(std::wstring lower, std::wstring upper, std::wstring thin) {
    legend_ = {std::move(lower), std::move(upper), std::move(thin)};
    Invalidate();
}

void BarChart::SetEmptyText(const std::wstring& text) {
    emptyText_ = text;
    Invalidate();
}

bool BarChart::HighContrast() {
    HIGHCONTRASTW contrast{sizeof contrast};
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

BarChartLayout BarChart::LayoutIn(HDC dc, const RECT& client) const {
    const SelectedObject font(dc, FontHandle());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    BarChartLayout::Input input;
    input.width = client.right - client.left;
    input.height = client.bottom - client.top;
    input.lineHeight = metrics.tmHeight;
    input.gap = Scale(4);
    for (const auto& item : items_) input.labelWidths.push_back(TextWidth(dc, item.label));
    for (const auto& text : legend_) input.legendWidths.push_back(TextWidth(dc, text));
    return BarChartLayout(items_, input);
}

BarChartLayout BarChart::Layout() const {
    const RECT client = PixelBounds();
    UniqueScreenDC dc(GetDC(nullptr));
    return LayoutIn(dc.get(), Box(0, 0, client.right - client.left, client.bottom - client.top));
}

void BarChart::Paint(HDC target, const RECT& client) {
    const int width = client.right - client.left, height = client.bottom - client.top;
    if (width <= 0 || height <= 0) return;
    // Everything goes to a bitmap first and reaches the screen in one copy: no flicker.
    UniqueHDC memory(CreateCompatibleDC(target));
    UniqueHBitmap bitmap(CreateCompatibleBitmap(target, width, height));
    HDC dc = memory && bitmap ? memory.get() : target;
    const SelectedObject buffer(memory.get(), bitmap.get());

    const bool contrast = HighContrastOn ? HighContrastOn() : HighContrast();
    const COLORREF background = GetSysColor(COLOR_WINDOW);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    const SeriesLook looks[LegendEntries] = {
        contrast ? SeriesLook{text, -1, true} : SeriesLook{RGB(56, 142, 60), -1, false},
        contrast ? SeriesLook{text, HS_BDIAGONAL, true} : SeriesLook{RGB(239, 131, 0), -1, false},
        contrast ? SeriesLook{GetSysColor(COLOR_HIGHLIGHT), HS_CROSS, true}
                 : SeriesLook{RGB(48, 110, 200), -1, false},
    };
    const RECT all = Box(0, 0, width, height);
    FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
    const BarChartLayout layout = LayoutIn(dc, all);
    const SelectedObject font(dc, FontHandle());
    SetTextColor(dc, text);

    for (size_t i = 0; i < legend_.size() && i < LegendEntries; ++i) {
        FillBar(dc, layout.Swatch(i), looks[i], background);
        RECT r = layout.LegendText(i);
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, legend_[i].c_str(), static_cast<int>(legend_[i].size()), &r,
                  DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    }
    RECT plot = layout.Plot();
    if (items_.empty()) {
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, emptyText_.c_str(), static_cast<int>(emptyText_.size()), &plot,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    } else {
        if (pointed_ >= 0 && pointed_ < static_cast<int>(items_.size())) {
            RECT slot = layout.Slot(static_cast<size_t>(pointed_));
            if (contrast) {
                FrameRect(dc, &slot, GetSysColorBrush(COLOR_HIGHLIGHT));
            } else {
                FillRect(dc, &slot, GetSysColorBrush(COLOR_BTNFACE));
            }
        }
        for (size_t i = 0; i < items_.size(); ++i) {
            FillBar(dc, layout.Lower(i), looks[0], background);
            FillBar(dc, layout.Upper(i), looks[1], background);
            FillBar(dc, layout.Thin(i), looks[2], background);
            if (!layout.LabelShown(i)) continue;
            RECT r = layout.Label(i);
            SetBkMode(dc, TRANSPARENT);
            DrawTextW(dc, items_[i].label.c_str(), static_cast<int>(items_[i].label.size()), &r,
                      DT_SINGLELINE | DT_NOPREFIX | DT_CENTER);
        }
        // The base line the bars stand on.
        RECT base = Box(plot.left, plot.bottom, plot.right, plot.bottom + 1);
        FillRect(dc, &base, GetSysColorBrush(contrast ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    }
    if (dc != target) BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
}

void BarChart::Point(int item) {
    if (item == pointed_) return;
    pointed_ = item;
    Invalidate();
    if (OnPoint) Fire([this, item] { OnPoint(item); });
}

LRESULT BarChart::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEMOVE:
            Point(Layout().HitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            break;
        case WM_MOUSELEAVE: Point(-1); break;
        case WM_THEMECHANGED:
        case WM_SYSCOLORCHANGE:
        case WM_SETTINGCHANGE: Invalidate(); break;
        default: break;
    }
    return GraphicControl::HandleMessage(message, wParam, lParam);
}
