// What the screen saver shows: a soft colour field drifting slowly through
// greens and blues, with a quiet rest message that wanders so nothing burns in.
#pragma once

#include <windows.h>

#include "base/Handles.h"

namespace scene {

COLORREF HsvToRgb(double hue, double saturation, double value);
// Colour of one corner of the field (0 top left, 1 top right, 2 bottom right,
// 3 bottom left) at a moment in seconds.
COLORREF CornerColor(int corner, double seconds);
// a and b mixed: weight 0 gives a, 1 gives b.
COLORREF Mix(COLORREF a, COLORREF b, double weight);

}  // namespace scene

class SaverScene {
public:
    // Fonts and layout follow the size: call again when the drawing area changes.
    void Resize(int width, int height);
    // Whether the field is due to be drawn anew: then the whole area changes;
    // otherwise only where the message was and is.
    bool FieldDue(double seconds) const;
    void DrawField(HDC dc, double seconds);
    RECT MessageBounds(double seconds) const;
    // Paints the area (at least) at a moment: seconds drives the drift; fadeIn
    // (0 to 1) lets the message appear gently. The field is the one last drawn.
    void Paint(HDC dc, const RECT& area, double seconds, double fadeIn);

private:
    struct Layout {
        POINT title, subtitle;
        RECT bounds;
    };
    Layout LayoutAt(double seconds) const;
    void PaintMessage(HDC dc, double seconds, double fadeIn) const;

    int width_ = 0, height_ = 0;
    UniqueHFont title_, subtitle_;
    SIZE titleSize_{}, subtitleSize_{};
    // The field changes by about one colour step in half a second: it is drawn
    // that often and copied in between, which keeps a full screen cheap.
    UniqueHBitmap field_;
    SIZE fieldSize_{};
    double fieldSeconds_ = -1;
};
