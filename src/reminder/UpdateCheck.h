// When Tarvel starts the Updater by itself at start-up.
#pragma once

// Whole days between automatic checks.
constexpr int DaysBetweenAutomaticChecks = 15;

// The user asked for automatic checks, and the last check (a date as the settings
// hold it) lies that many whole days or more from now, either way: a clock set
// back checks too.
bool AutomaticCheckDue(bool autoUpdate, double now, double lastUpdate);
