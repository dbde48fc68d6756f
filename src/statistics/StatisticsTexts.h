// What the Statistics window says, without windows: a language's text with its
// numbered places filled in, and the dates of the chart and the figures in the
// user's regional format.
#pragma once

#include <string>
#include <vector>

#include "reminder/WorkingHours.h"

// The text with values[0] in place of "%1", values[1] of "%2" and so on (up to
// "%9"); a value whose place the text lacks goes after it, so a translation that
// lost one still shows every figure.
std::wstring FillPlaces(const std::wstring& text, const std::vector<std::wstring>& values);
// A short date pattern without its year: "dd.MM.yyyy" -> "dd.MM", "yyyy/M/d" -> "M/d";
// the pattern as it is when it holds no year, empty when nothing else is left.
std::wstring DayMonthPattern(const std::wstring& shortDatePattern);
// The date in the user's short date format ("02.01.2027").
std::wstring ShortDateText(const LocalTime& date);
// The day and month alone in the user's order and separators ("02.01"), for the
// chart's labels; the short date when the user's pattern gives no such form.
std::wstring DayMonthText(const LocalTime& date);
