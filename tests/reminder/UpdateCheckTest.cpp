// When Tarvel starts the Updater by itself.
#include <gtest/gtest.h>

#include "reminder/UpdateCheck.h"

namespace {

TEST(AutomaticCheckDue, FifteenWholeDaysEitherWayAndOnlyWhenAsked) {
    const double now = 45000.25;  // a date as the settings hold it: days, and the day's part
    const struct {
        bool autoUpdate;
        double lastUpdate;
        bool due;
    } cases[] = {
        {true, now - 15, true},    {true, now - 14.99, false}, {true, now - 400, true},
        {true, now, false},        {true, now + 15, true},     {true, now + 14.5, false},
        {true, 0.0, true},  // never checked
        {false, now - 400, false}, {false, 0.0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutomaticCheckDue(c.autoUpdate, now, c.lastUpdate), c.due)
            << c.autoUpdate << " " << now - c.lastUpdate;
}

}  // namespace
