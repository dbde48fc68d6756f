// What the tray's balloons, hint and menu say of the cycle: the time left, the
// postponements left, the time to the next short break and when a quiet time ends.
#pragma once

#include <string>

#include "reminder/WorkingHours.h"

// Whole seconds as "hh:nn:ss" with the user's time separator; a negative count
// shows as 00:00:00, and a count is held to a day.
std::wstring FormatSeconds(int seconds);
// A length of time as hours and minutes, "41:05", with the user's time separator:
// the hours run on past a day (a week's work), the seconds are dropped and a
// negative length shows as 0:00.
std::wstring HoursMinutesText(long long seconds);
// "00:12:00  left": the count and the language's label for it.
std::wstring TimeLeftText(int seconds, const std::wstring& label);
// "Postpone 5 minutes (1 left)": the item's caption, and the language's count
// of postponements left with the number in place of its "%d".
std::wstring PostponeCaption(const std::wstring& caption, const std::wstring& leftText, int left);
// "next short break in 00:05:00": the language's text with the time in place of its
// "%s"; a text without one gets the time after it, so the count is never lost.
std::wstring NextShortBreakText(int seconds, const std::wstring& text);
// "Rests today: 4 of 5": the first "%d" the rests completed, the second those begun;
// a translation that lost them shows "4/5" after its text.
std::wstring RestsTodayText(const std::wstring& text, int completed, int started);
// Why the record waits: the system's reason in place of "%s", its closing full stop
// dropped, as the text goes on after it.
std::wstring RecordWaitsText(const std::wstring& text, std::wstring reason);
// "Mon 08:00": the short name of the day and the time without seconds, both in the
// user's regional format (for when the working hours start or a pause ends).
std::wstring DayAndTimeText(const LocalTime& when);
// "Outside working hours until Mon 08:00": the language's text with DayAndTimeText
// in place of its "%s", or after a text without one.
std::wstring UntilText(const std::wstring& text, const LocalTime& when);
