#include "screensaver/SaverScene.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr wchar_t TitleText[] = L"Rest your eyes";
constexpr wchar_t SubtitleText[] = L"Look into the distance and breathe slowly.";

double Wave(double seconds, double period, double phase) {
    return std::sin(2 * Pi * seconds / period + phase);
}

int CALLBACK NoteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// The first face this system has, from light to plain.
std::wstring MessageFace() {
    static const wchar_t* const faces[] = {L"Segoe UI Light", L"Segoe UI", L"Calibri Light",
                                           L"Tahoma"};
    HDC screen = GetDC(nullptr);
    std::wstring chosen = L"Tahoma";
    for (const wchar_t* face : faces) {
        LOGFONTW query{};
        query.lfCharSet = DEFAULT_CHARSET;
        wcsncpy(query.lfFaceName, face, LF_FACESIZE - 1);
        bool found = false;
        EnumFontFamiliesExW(screen, &query, NoteFound, reinterpret_cast<LPARAM>(&found), 0);
        if (found) {
            chosen = face;
            break;
        }
    }
    ReleaseDC(nullptr, screen);
    return chosen;
}

HFONT MakeFont(const std::wstring& face, int height, int weight) {
    return CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, face.c_str());
}

SIZE TextSize(HDC dc, HFONT font, const wchar_t* text) {
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
    SelectObject(dc, old);
    return size;
}

TRIVERTEX Vertex(int x, int y, COLORREF color) {
    TRIVERTEX v{};
    v.x = x;
    v.y = y;
    v.Red = static_cast<COLOR16>(GetRValue(color) << 8);
    v.Green = static_cast<COLOR16>(GetGValue(color) << 8);
    v.Blue = static_cast<COLOR16>(GetBValue(color) << 8);
    return v;
}

}  // namespace

namespace scene {

COLORREF HsvToRgb(double hue, double saturation, double value) {
    hue = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0);
    const double c = value * saturation;
    const double x = c * (1 - std::fabs(std::fmod(hue / 60.0, 2.0) - 1));
    const double m = value - c;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue / 60.0)) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
    }
    auto byte = [m](double channel) {
        return static_cast<BYTE>(std::clamp(std::lround((channel + m) * 255.0), 0L, 255L));
    };
    return RGB(byte(r), byte(g), byte(b));
}

COLORREF CornerColor(int corner, double seconds) {
    // Periods of two minutes or so, different for every corner, so the field never
    // repeats a pattern the eye can follow.
    static const double periods[4] = {89, 109, 131, 151};
    static const double phases[4] = {0.0, 1.7, 3.1, 4.6};
    const double period = periods[corner & 3], phase = phases[corner & 3];
    const double hue = 175 + 35 * Wave(seconds, period, phase);  // 140 green .. 210 blue
    const double saturation = 0.40 + 0.06 * Wave(seconds, period * 1.7, phase + 0.9);
    const double value = 0.52 + 0.07 * Wave(seconds, period * 1.3, phase + 2.3);
    return HsvToRgb(hue, saturation, value);
}

COLORREF Mix(COLORREF a, COLORREF b, double weight) {
    weight = std::clamp(weight, 0.0, 1.0);
    auto channel = [weight](BYTE x, BYTE y) {
        return static_cast<BYTE>(std::lround(x + (y - x) * weight));
    };
    return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
               channel(GetBValue(a), GetBValue(b)));
}

}  // namespace scene

void SaverScene::Resize(int width, int height) {
    if (width == width_ && height == height_ && title_) return;
    width_ = width;
    height_ = height;
    // The message fits the shorter side, so a preview and a wide wall of
    // monitors both show it whole.
    const int base = std::max(1, std::min(width, height * 4 / 3));
    const std::wstring face = MessageFace();
    title_.reset(MakeFont(face, std::max(8, base / 11), FW_LIGHT));
    subtitle_.reset(MakeFont(face, std::max(7, base / 34), FW_NORMAL));
    HDC screen = GetDC(nullptr);
    titleSize_ = TextSize(screen, title_.get(), TitleText);
    subtitleSize_ = TextSize(screen, subtitle_.get(), SubtitleText);
    ReleaseDC(nullptr, screen);
}

bool SaverScene::FieldDue(double seconds) const {
    constexpr double RefreshSeconds = 0.5;
    const bool sized = field_ && fieldSize_.cx == width_ && fieldSize_.cy == height_;
    return !sized || seconds < fieldSeconds_ || seconds - fieldSeconds_ >= RefreshSeconds;
}

SaverScene::Layout SaverScene::LayoutAt(double seconds) const {
    const int gap = subtitleSize_.cy / 2;
    const int blockWidth = std::max(titleSize_.cx, subtitleSize_.cx);
    const int blockHeight = titleSize_.cy + gap + subtitleSize_.cy;

    // The block wanders slowly on a path that does not close for many minutes.
    const int marginX = width_ / 20, marginY = height_ / 20;
    const int roomX = std::max(0, width_ - 2 * marginX - blockWidth);
    const int roomY = std::max(0, height_ - 2 * marginY - blockHeight);
    const int left =
        (width_ - blockWidth) / 2 + static_cast<int>(0.5 * Wave(seconds, 97, 0.3) * roomX);
    const int top =
        (height_ - blockHeight) / 2 + static_cast<int>(0.5 * Wave(seconds, 61, 1.1) * roomY);

    Layout layout;
    layout.title = {left + (blockWidth - titleSize_.cx) / 2, top};
    layout.subtitle = {left + (blockWidth - subtitleSize_.cx) / 2, top + titleSize_.cy + gap};
    // Room for glyphs that reach past their advance (antialiased edges, "y").
    const int slack = std::max(2, static_cast<int>(titleSize_.cy / 6));
    layout.bounds = {left - slack, top - slack, left + blockWidth + slack,
                     top + blockHeight + slack};
    return layout;
}

RECT SaverScene::MessageBounds(double seconds) const { return LayoutAt(seconds).bounds; }

void SaverScene::Paint(HDC dc, const RECT& area, double seconds, double fadeIn) {
    if (!field_ || fieldSize_.cx != width_ || fieldSize_.cy != height_) DrawField(dc, seconds);
    UniqueHDC source(CreateCompatibleDC(dc));
    HGDIOBJ old = SelectObject(source.get(), field_.get());
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, source.get(),
           area.left, area.top, SRCCOPY);
    SelectObject(source.get(), old);
    PaintMessage(dc, seconds, fadeIn);
}

void SaverScene::DrawField(HDC dc, double seconds) {
    if (!field_ || fieldSize_.cx != width_ || fieldSize_.cy != height_) {
        field_.reset(CreateCompatibleBitmap(dc, width_, height_));
        fieldSize_ = {width_, height_};
    }
    fieldSeconds_ = seconds;

    COLORREF corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = scene::CornerColor(i, seconds);
    const COLORREF centre = scene::Mix(scene::Mix(corners[0], corners[2], 0.5),
                                       scene::Mix(corners[1], corners[3], 0.5), 0.5);
    // Four triangles around the centre: no diagonal seam across the field.
    TRIVERTEX vertices[5] = {Vertex(0, 0, corners[0]), Vertex(width_, 0, corners[1]),
                             Vertex(width_, height_, corners[2]), Vertex(0, height_, corners[3]),
                             Vertex(width_ / 2, height_ / 2, centre)};
    GRADIENT_TRIANGLE triangles[4] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    UniqueHDC target(CreateCompatibleDC(dc));
    HGDIOBJ old = SelectObject(target.get(), field_.get());
    // gdi32's own entry: msimg32's GradientFill only forwards to it, and msimg32 is no
    // Known DLL.
    GdiGradientFill(target.get(), vertices, 5, triangles, 4, GRADIENT_FILL_TRIANGLE);
    SelectObject(target.get(), old);
}

void SaverScene::PaintMessage(HDC dc, double seconds, double fadeIn) const {
    const Layout layout = LayoutAt(seconds);
    // A pale tint of the field rather than white: soft on resting eyes.
    const COLORREF under =
        scene::Mix(scene::CornerColor(0, seconds), scene::CornerColor(2, seconds), 0.5);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, title_.get());
    SetTextColor(dc, scene::Mix(under, RGB(255, 255, 255), 0.72 * fadeIn));
    TextOutW(dc, layout.title.x, layout.title.y, TitleText,
             static_cast<int>(std::size(TitleText) - 1));
    SelectObject(dc, subtitle_.get());
    SetTextColor(dc, scene::Mix(under, RGB(255, 255, 255), 0.52 * fadeIn));
    TextOutW(dc, layout.subtitle.x, layout.subtitle.y, SubtitleText,
             static_cast<int>(std::size(SubtitleText) - 1));
    SelectObject(dc, old);
}
