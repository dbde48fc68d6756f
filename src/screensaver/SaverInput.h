// When a mouse movement means the user is back: not the movement Windows
// reports as the window appears, and not a nudged desk.
#pragma once

#include <windows.h>

class MouseMoveGate {
public:
    static constexpr int Tolerance = 8;  // pixels from the starting point

    explicit MouseMoveGate(POINT start) : start_(start) {}

    // position: the pointer in screen coordinates at a WM_MOUSEMOVE.
    bool EndsSaver(POINT position) {
        if (!sawFirst_) {
            sawFirst_ = true;
            return false;
        }
        const long dx = position.x - start_.x, dy = position.y - start_.y;
        return dx * dx + dy * dy > Tolerance * Tolerance;
    }

private:
    POINT start_;
    bool sawFirst_ = false;
};
