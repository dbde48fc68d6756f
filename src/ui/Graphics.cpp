#include "ui/Graphics.h"

#include <map>

#include "base/Handles.h"

COLORREF ResolveColor(COLORREF color, COLORREF fallback) {
    if (color == clr::Default) color = fallback;
    if (color == clr::Default) return GetSysColor(COLOR_WINDOWTEXT);
    if ((color & 0xFF000000u) == 0x80000000u) return GetSysColor(static_cast<int>(color & 0xFF));
    return color & 0x00FFFFFFu;
}

HBRUSH BrushFor(COLORREF color) {
    if (color == clr::Default) color = clr::BtnFace;
    if ((color & 0xFF000000u) == 0x80000000u)
        return GetSysColorBrush(static_cast<int>(color & 0xFF));
    // Brushes live as long as the process; the set of colours is small and fixed.
    static std::map<COLORREF, UniqueHBrush> brushes;
    auto& brush = brushes[color];
    if (!brush) brush.reset(CreateSolidBrush(color & 0x00FFFFFFu));
    return brush.get();
}

int Font::Size() const { return -MulDiv(height, 72, 96); }

int Font::HeightForSize(int points) { return -MulDiv(points, 96, 72); }

Font FontSpec::Over(const Font& parent) const {
    Font f = parent;
    if (!name.empty()) f.name = name;
    if (height != 0) f.height = height;
    if (bold) f.bold = *bold;
    if (italic) f.italic = *italic;
    if (underline) f.underline = *underline;
    if (color != clr::Default) f.color = color;
    return f;
}
