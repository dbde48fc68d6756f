#include "ui/TextFit.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "ui/Control.h"
#include "ui/Form.h"
#include "ui/StdControls.h"

namespace {

constexpr int kGap = 6;     // units kept between neighbours on a line that move apart
constexpr int kMargin = 8;  // units kept to the parent's edge by a control that grows past it

std::wstring WithoutAccessMarks(const std::wstring& text) {
    std::wstring plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&') {
            if (i + 1 == text.size()) continue;
            ++i;  // "&&" shows one "&"; "&x" shows "x"
        }
        plain += text[i];
    }
    return plain;
}

bool FitsItsText(const Control& c) {
    if (c.IsKindOf(ComponentKind::Label)) return (c.Flags() & Flag::FixedSize) != 0;
    return c.IsKindOf(ComponentKind::Button) || c.IsKindOf(ComponentKind::CheckBox) ||
           c.IsKindOf(ComponentKind::RadioButton) || c.IsKindOf(ComponentKind::RadioGroup);
}

bool Overlap(int a0, int a1, int b0, int b1) { return a0 < b1 && b0 < a1; }

// A control's place while its line is laid out, in 96-DPI units.
struct Item {
    Control* control;
    RECT was;  // before fitting
    int left, top, width, height;
    const Item* frame = nullptr;  // the frame it lies in, if any
    int Right() const { return left + width; }
};

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

struct Overflow {
    int x = 0, y = 0;
};

int UnitsUp(const Form& form, int pixels) { return (pixels * 96 + form.Dpi() - 1) / form.Dpi(); }

void FitSiblings(Form& form, const Control* parent, Overflow& overflow) {
    std::vector<Item> items;
    for (Control* c : form.Controls()) {
        if (!c || c->Parent() != parent || c->GetAlign() != Align::None) continue;
        items.push_back(
            Item{c, RECT{c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()},
                 c->Left(), c->Top(), c->Width(), c->Height()});
    }
    if (items.empty()) return;

    // Each control grows to its text; a centred label grows on both sides, a
    // right-aligned one to the left.
    for (Item& item : items) {
        const Control& c = *item.control;
        if (!FitsItsText(c)) continue;
        const SIZE need = CaptionNeed(c);
        const int width = std::max(item.width, UnitsUp(form, need.cx));
        item.height = std::max(item.height, UnitsUp(form, need.cy));
        if (c.IsKindOf(ComponentKind::Label) && (c.Flags() & Flag::WordWrap)) continue;
        const int grown = width - item.width;
        if (const auto* label = dynamic_cast<const Label*>(&c)) {
            if (label->Alignment() == TextAlign::Center)
                item.left = std::max(0, item.left - grown / 2);
            if (label->Alignment() == TextAlign::Right) item.left = std::max(0, item.left - grown);
        }
        item.width = width;
    }

    // The smallest frame each control lies in.
    for (Item& item : items) {
        for (const Item& frame : items) {
            if (&frame == &item || !frame.control->IsKindOf(ComponentKind::RadioGroup)) continue;
            if (!Inside(item.was, frame.was)) continue;
            if (!item.frame || Inside(frame.was, item.frame->was)) item.frame = &frame;
        }
    }

    // Controls move right behind their grown neighbours on the same line (never
    // past one another, so the reading order stays), frames take in what they
    // hold; repeated until nothing moves (every step only grows along a strict
    // order of the lines, so it ends; the bound is a guard).
    bool changed = true;
    for (int round = 0; changed && round < 100; ++round) {
        changed = false;
        for (Item& frame : items) {
            if (!frame.control->IsKindOf(ComponentKind::RadioGroup)) continue;
            for (const Item& inner : items) {
                if (inner.frame != &frame) continue;
                const int inset = std::max(0, static_cast<int>(frame.was.right - inner.was.right));
                if (inner.Right() + inset > frame.Right()) {
                    frame.width = inner.Right() + inset - frame.left;
                    changed = true;
                }
            }
        }
        for (Item& item : items) {
            int left = item.left;
            if (item.frame)
                left = std::max(left, item.frame->left +
                                          static_cast<int>(item.was.left - item.frame->was.left));
            for (const Item& before : items) {
                if (&before == &item || before.frame != item.frame) continue;
                if (before.was.right > item.was.left) continue;
                // Of two empty boxes at one place, the one made first comes first.
                if (before.was.left == item.was.left && &before > &item) continue;
                if (!Overlap(before.was.top, before.was.bottom, item.was.top, item.was.bottom))
                    continue;
                const int gap = std::min(static_cast<int>(item.was.left - before.was.right), kGap);
                left = std::max(left, before.Right() + gap);
            }
            if (left > item.left) {
                item.left = left;
                changed = true;
            }
        }
    }

    const int areaWidth = parent ? static_cast<int>(parent->AlignArea().right) : form.ClientWidth();
    const int areaHeight =
        parent ? static_cast<int>(parent->AlignArea().bottom) : form.ClientHeight();
    for (const Item& item : items) {
        const RECT& was = item.was;
        const int bottom = item.top + item.height;
        if (item.left == was.left && item.Right() == was.right && bottom == was.bottom) continue;
        item.control->SetBounds(item.left, item.top, item.width, item.height);
        // What moved or grew keeps its distance to the parent's edge, at most kMargin.
        if (item.Right() > was.right) {
            const int margin = std::clamp(areaWidth - static_cast<int>(was.right), 0, kMargin);
            overflow.x = std::max(overflow.x, item.Right() + margin - areaWidth);
        }
        if (bottom > was.bottom) {
            const int margin = std::clamp(areaHeight - static_cast<int>(was.bottom), 0, kMargin);
            overflow.y = std::max(overflow.y, bottom + margin - areaHeight);
        }
    }
}

}  // namespace

SIZE CaptionNeed(const Control& control) {
    const bool button = control.IsKindOf(ComponentKind::Button);
    const bool check =
        control.IsKindOf(ComponentKind::CheckBox) || control.IsKindOf(ComponentKind::RadioButton);
    const bool frame = control.IsKindOf(ComponentKind::RadioGroup);
    const bool label = control.IsKindOf(ComponentKind::Label);
    const std::wstring text = WithoutAccessMarks(control.Caption());
    if ((!button && !check && !frame && !label) || text.empty()) return SIZE{0, 0};

    Form& form = control.OwnerForm();
    const bool wraps = label && (control.Flags() & Flag::WordWrap);
    RECT r{0, 0, wraps ? form.Scale(control.Width()) : 0, 0};
    {
        UniqueScreenDC dc(GetDC(nullptr));
        if (!dc) return SIZE{0, 0};
        HGDIOBJ old = SelectObject(dc.get(), form.FontHandle(control.EffectiveFont()));
        DrawTextW(
            dc.get(), text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
        SelectObject(dc.get(), old);
    }
    SIZE need{r.right - r.left, r.bottom - r.top};
    if (button) {
        // The raised edges and the focus rectangle's room on either side.
        need.cx += 2 * (2 * GetSystemMetrics(SM_CXEDGE) + form.Scale(3));
        need.cy += 2 * (2 * GetSystemMetrics(SM_CYEDGE));
    } else if (check) {
        // The glyph, the gap after it and the focus rectangle's pixel.
        need.cx += GetSystemMetrics(SM_CXMENUCHECK) + form.Scale(6) + form.Scale(2);
        need.cy = std::max<LONG>(need.cy, GetSystemMetrics(SM_CYMENUCHECK));
        // The box's own answer (common controls 6) also counts the focus frame around
        // the text, which is taller than the glyph at high DPI.
        SIZE ideal{0, 0};
        if (control.Handle() &&
            SendMessageW(control.Handle(), BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)))
            need.cy = std::max(need.cy, ideal.cy);
    } else if (frame) {
        // The frame's line and the room it keeps before and after the caption.
        need.cx += form.Scale(20);
    }
    return need;
}

void FitToTexts(Form& form) {
    if (!form.Handle()) return;
    Overflow overflow;
    FitSiblings(form, nullptr, overflow);
    for (Control* c : std::vector<Control*>(form.Controls()))
        if (c) FitSiblings(form, c, overflow);
    if (overflow.x <= 0 && overflow.y <= 0) return;
    // The form grows as far as the screen lets it.
    MONITORINFO mi{sizeof mi};
    GetMonitorInfoW(MonitorFromWindow(form.Handle(), MONITOR_DEFAULTTOPRIMARY), &mi);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(form.Handle(), GWL_STYLE)),
                       FALSE, static_cast<DWORD>(GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE)));
    const int maxWidth =
        form.Unscale(mi.rcWork.right - mi.rcWork.left - (frame.right - frame.left));
    const int maxHeight =
        form.Unscale(mi.rcWork.bottom - mi.rcWork.top - (frame.bottom - frame.top));
    const int width =
        std::max(form.ClientWidth(), std::min(maxWidth, form.ClientWidth() + overflow.x));
    const int height =
        std::max(form.ClientHeight(), std::min(maxHeight, form.ClientHeight() + overflow.y));
    form.SetClientSize(width, height);
}
