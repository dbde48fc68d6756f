// Failures show a wall time as a date and a time (found by argument lookup).
#pragma once

#include <cstdio>
#include <ostream>

#include "reminder/WorkingHours.h"

inline void PrintTo(const LocalTime& t, std::ostream* out) {
    char text[32];
    snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
             t.minute);
    *out << text;
}
