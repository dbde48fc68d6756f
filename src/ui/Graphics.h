// Colours and fonts of forms and controls. Sizes are in 96-DPI units; the form
// scales them to its monitor's DPI when it makes the GDI objects.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

// A colour is an RGB value, or a system colour that is looked up when drawn (so a
// theme change shows), or Default: "whatever the control normally uses".
constexpr COLORREF SysColor(int index) { return 0x80000000u | static_cast<COLORREF>(index); }
namespace clr {
inline constexpr COLORREF Default = CLR_INVALID;
inline constexpr COLORREF Black = RGB(0, 0, 0);
inline constexpr COLORREF White = RGB(255, 255, 255);
inline constexpr COLORREF Red = RGB(255, 0, 0);
inline constexpr COLORREF Blue = RGB(0, 0, 255);
inline constexpr COLORREF Navy = RGB(0, 0, 128);
inline constexpr COLORREF WindowText = SysColor(COLOR_WINDOWTEXT);
inline constexpr COLORREF Window = SysColor(COLOR_WINDOW);
inline constexpr COLORREF BtnFace = SysColor(COLOR_BTNFACE);
inline constexpr COLORREF GrayText = SysColor(COLOR_GRAYTEXT);
}  // namespace clr

// RGB value of a colour; `fallback` stands in for Default.
COLORREF ResolveColor(COLORREF color, COLORREF fallback = clr::WindowText);
// A brush of that colour: system brushes for system colours, otherwise one kept
// in a small process-wide cache (forms use a handful of colours).
HBRUSH BrushFor(COLORREF color);

// A complete font, as a form has it.
struct Font {
    std::wstring name = L"MS Sans Serif";
    int height = -11;  // pixels at 96 DPI; negative: character height without leading
    bool bold = false;
    bool italic = false;
    bool underline = false;
    COLORREF color = clr::WindowText;

    // Size in points, as language files give it.
    int Size() const;
    static int HeightForSize(int points);
    bool operator==(const Font&) const = default;
};

// A control's own font settings; every field left empty follows the parent's font,
// so a control that only changes its colour still follows a new form font.
struct FontSpec {
    std::wstring name;
    int height = 0;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    COLORREF color = clr::Default;

    bool OwnFace() const { return !name.empty() || height != 0; }
    Font Over(const Font& parent) const;
};

// A GDI object selected into a device context until the scope ends.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~SelectedObject() { SelectObject(dc_, old_); }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};
