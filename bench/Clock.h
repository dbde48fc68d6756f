// The benchmark programs' clock: QueryPerformanceCounter readings and the
// milliseconds between two of them.
#pragma once

#include <windows.h>

namespace bench {

inline LONGLONG Now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

inline double Milliseconds(LONGLONG from, LONGLONG to) {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    return 1000.0 * static_cast<double>(to - from) / static_cast<double>(frequency);
}

}  // namespace bench
