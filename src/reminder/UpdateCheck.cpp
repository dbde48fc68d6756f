#include "reminder/UpdateCheck.h"

#include "foundation/Settings.h"

bool AutomaticCheckDue(bool autoUpdate, double now, double lastUpdate) {
    return autoUpdate && WholeDaysBetween(now, lastUpdate) >= DaysBetweenAutomaticChecks;
}
