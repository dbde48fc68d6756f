// Date-times as the settings and catalogue files hold them: days since
// 30 December 1899 (the fraction is the time of day), written in the user's locale.
#pragma once

#include <string>

std::wstring DateTimeToText(double value);
bool TextToDateTime(const std::wstring& text, double& value);
double NowAsDateTime();
// Absolute whole days between two date-times, the fraction dropped.
int WholeDaysBetween(double a, double b);
