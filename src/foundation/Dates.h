// Date-times as the settings and catalogue files hold them: days since
// 30 December 1899 (the fraction is the time of day), written in the user's locale.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

std::wstring DateTimeToText(double value);
bool TextToDateTime(const std::wstring& text, double& value);
double NowAsDateTime();
// Absolute whole days between two date-times, the fraction dropped.
int WholeDaysBetween(double a, double b);

// A FILETIME as one count of 100-nanosecond ticks since 1601, and back.
uint64_t FileTimeTicks(const FILETIME& time);
FILETIME TicksFileTime(uint64_t ticks);

// Times of day as the settings file holds them (the working hours): "HH:MM", 00:00
// to 23:59, two digits each. The minute of the day, or none for any other text.
std::optional<int> ParseClockTime(const std::wstring& text);
// A minute of the day (taken within one day) as "HH:MM".
std::wstring ClockTimeText(int minute);
