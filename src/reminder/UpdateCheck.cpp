#include "reminder/UpdateCheck.h"

#include "foundation/Dates.h"

bool AutomaticCheckDue(bool autoUpdate, double now, double lastUpdate) {
    return autoUpdate && WholeDaysBetween(now, lastUpdate) >= DaysBetweenAutomaticChecks;
}
