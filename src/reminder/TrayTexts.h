// What the tray's balloons, hint and menu say of the cycle: the time left, the
// postponements left and the time to the next short break.
#pragma once

#include <string>

// Whole seconds as "hh:nn:ss" with the user's time separator; a negative count
// shows as 00:00:00, and a count is held to a day.
std::wstring FormatSeconds(int seconds);
// "00:12:00  left": the count and the language's label for it.
std::wstring TimeLeftText(int seconds, const std::wstring& label);
// "Postpone 5 minutes (1 left)": the item's caption, and the language's count
// of postponements left with the number in place of its "%d".
std::wstring PostponeCaption(const std::wstring& caption, const std::wstring& leftText, int left);
// "next short break in 00:05:00": the language's text with the time in place of its
// "%s"; a text without one gets the time after it, so the count is never lost.
std::wstring NextShortBreakText(int seconds, const std::wstring& text);
