// The work and rest rules on their own, stepped tick by tick without a window.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "RestCycle.h"

namespace {

using Cue = RestCycle::Cue;
using Phase = RestCycle::Phase;

RestCycle Started(int work, int rest, bool canInterrupt = true) {
    RestCycle cycle;
    cycle.StartWork({work, rest, canInterrupt});
    return cycle;
}

// Work ticks until the rest starts; the ticks it took.
int RunWorkOut(RestCycle& cycle) {
    for (int ticks = 1; ticks < 200000; ++ticks)
        if (cycle.WorkTick() == Cue::StartAlert) return ticks;
    return -1;
}

// Rest ticks until the rest is over; the ticks it took.
int RunRestOut(RestCycle& cycle) {
    for (int ticks = 1; ticks < 200000; ++ticks)
        if (cycle.RestTick() == Cue::EndRest) return ticks;
    return -1;
}

struct WarningCase {
    int workMinutes;
    std::vector<int> warnedAt;  // work counts left when a warning came
};

TEST(RestCycleRules, WarningsComeTwoMinutesAndOneMinuteBeforeTheEnd) {
    const WarningCase cases[] = {
        {0, {}}, {1, {}}, {2, {60}}, {3, {120, 60}}, {30, {120, 60}},
    };
    for (const auto& c : cases) {
        RestCycle cycle = Started(c.workMinutes, 1);
        std::vector<int> warnedAt;
        for (Cue cue = Cue::None; cue != Cue::StartAlert;) {
            cue = cycle.WorkTick();
            if (cue == Cue::Warn) warnedAt.push_back(cycle.WorkLeft());
        }
        EXPECT_EQ(warnedAt, c.warnedAt) << c.workMinutes;
    }
}

struct PhaseCase {
    int work, rest;
    int restStartsOnTick, restOverOnTick;
};

TEST(RestCycleRules, APhaseEndsOnTheTickThatFindsItsCountAtZero) {
    const PhaseCase cases[] = {
        {1, 1, 61, 61}, {2, 1, 121, 61}, {0, 0, 1, 1}, {1, 0, 61, 1}, {-3, -1, 1, 1},
    };
    for (const auto& c : cases) {
        RestCycle cycle = Started(c.work, c.rest);
        EXPECT_EQ(RunWorkOut(cycle), c.restStartsOnTick) << c.work;
        EXPECT_EQ(cycle.CurrentPhase(), Phase::Rest);
        EXPECT_FALSE(cycle.RestFinished());
        EXPECT_EQ(RunRestOut(cycle), c.restOverOnTick) << c.rest;
        EXPECT_EQ(cycle.CurrentPhase(), Phase::RestOver);
        EXPECT_TRUE(cycle.RestFinished());
        // Nothing counts on while the cycle waits for activity.
        EXPECT_EQ(cycle.WorkTick(), Cue::None);
        EXPECT_EQ(cycle.RestTick(), Cue::None);
    }
}

struct LimitCase {
    int workMinutes, restMinutes;
    int workLeft, restLeft;
};

TEST(RestCycleRules, CountsAreHeldToADayAndToTheIntegerRange) {
    const LimitCase cases[] = {
        {1440, 99999999, 86399, 86399},
        {1439, INT_MIN, 86340, INT_MIN},
        {INT_MAX, 5, 86399, 300},
        {-3, -1, -180, -60},
    };
    for (const auto& c : cases) {
        RestCycle cycle = Started(c.workMinutes, c.restMinutes);
        EXPECT_EQ(cycle.WorkLeft(), c.workLeft) << c.workMinutes;
        EXPECT_EQ(cycle.RestLeft(), c.restLeft) << c.restMinutes;
    }
}

TEST(RestCycleRules, MonitorIsDueEveryTenSecondsOfTheRest) {
    RestCycle cycle = Started(0, 10);
    ASSERT_EQ(cycle.WorkTick(), Cue::StartAlert);
    std::vector<int> dueAt;
    for (Cue cue = cycle.RestTick(); cue == Cue::KeepAlert; cue = cycle.RestTick())
        if (cycle.MonitorOffDue()) dueAt.push_back(cycle.RestLeft());
    std::vector<int> expected;
    for (int left = 590; left >= 0; left -= 10) expected.push_back(left);
    EXPECT_EQ(dueAt, expected);
}

enum class At { Work, Rest, RestOver };

struct EventCase {
    At at;
    bool canInterrupt;
    bool activityStartsWork;
    bool f4StartsWork;
};

void Reach(RestCycle& cycle, At at) {
    if (at == At::Work) return;
    ASSERT_EQ(RunWorkOut(cycle), 1);
    if (at == At::RestOver) {
        ASSERT_EQ(RunRestOut(cycle), 61);
    }
}

TEST(RestCycleRules, ActivityStartsWorkOnlyOnceTheRestIsOverAndF4OnlyWhenAllowed) {
    const EventCase cases[] = {
        {At::Work, true, false, false},     {At::Rest, true, false, true},
        {At::RestOver, true, true, true},   {At::Rest, false, false, false},
        {At::RestOver, false, true, false},
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(static_cast<int>(c.at)) + " " +
                                 std::to_string(c.canInterrupt);
        RestCycle forActivity = Started(0, 1, c.canInterrupt);
        Reach(forActivity, c.at);
        EXPECT_EQ(forActivity.Activity(), c.activityStartsWork) << name;
        EXPECT_FALSE(forActivity.Activity()) << name << ": only the first activity counts";

        RestCycle forF4 = Started(0, 1, c.canInterrupt);
        Reach(forF4, c.at);
        EXPECT_EQ(forF4.Interrupt(), c.f4StartsWork) << name;
        EXPECT_FALSE(forF4.Interrupt()) << name << ": F4 counts once";
        if (c.f4StartsWork) {
            EXPECT_EQ(forF4.CurrentPhase(), Phase::Work) << name;
        }
    }
}

TEST(RestCycleRules, F4AfterTheRestLeavesTheNextActivityToStartWorkAfresh) {
    RestCycle cycle = Started(0, 0);
    Reach(cycle, At::Rest);
    ASSERT_EQ(RunRestOut(cycle), 1);
    ASSERT_TRUE(cycle.Interrupt());
    cycle.StartWork({3, 0, true});
    for (int i = 0; i < 10; ++i) cycle.WorkTick();
    EXPECT_EQ(cycle.WorkLeft(), 170);
    EXPECT_TRUE(cycle.RestFinished());
    ASSERT_TRUE(cycle.Activity());
    cycle.StartWork({3, 0, true});
    EXPECT_EQ(cycle.WorkLeft(), 180);
    EXPECT_FALSE(cycle.Activity());
}

TEST(RestCycleRules, AFailedAlertEndsTheRestAtOnce) {
    RestCycle cycle = Started(0, 5);
    Reach(cycle, At::Rest);
    cycle.AlertFailed();
    EXPECT_EQ(cycle.CurrentPhase(), Phase::RestOver);
    EXPECT_TRUE(cycle.RestFinished());
    EXPECT_EQ(cycle.RestTick(), Cue::None);
    EXPECT_TRUE(cycle.Activity());
}

TEST(RestCycleRules, SettingsChangedDuringWorkSetTheComingRestOnly) {
    RestCycle cycle = Started(2, 1, false);
    for (int i = 0; i < 10; ++i) cycle.WorkTick();
    cycle.SettingsChanged({9, 2000, true});
    EXPECT_EQ(cycle.WorkLeft(), 110);
    EXPECT_EQ(cycle.RestLeft(), 120000);  // not held to a day
    ASSERT_EQ(RunWorkOut(cycle), 111);
    EXPECT_TRUE(cycle.InterruptAllowed()) << "the changed setting holds at the rest start";
    // During the rest a change waits for the next work period.
    cycle.RestTick();
    cycle.SettingsChanged({9, 3, false});
    EXPECT_EQ(cycle.RestLeft(), 119999);
    EXPECT_TRUE(cycle.InterruptAllowed());
}

struct OfferCase {
    int workMinutes;
    int ticks;
    bool offered;
};

TEST(RestCycleRules, PostponeIsOfferedInTheWarningMinutesOnly) {
    const OfferCase cases[] = {
        {3, 0, false}, {3, 59, false}, {3, 60, true}, {3, 179, true}, {3, 180, false}, {1, 0, true},
    };
    for (const auto& c : cases) {
        RestCycle cycle = Started(c.workMinutes, 1);
        for (int i = 0; i < c.ticks; ++i) cycle.WorkTick();
        EXPECT_EQ(cycle.PostponeOffered(), c.offered) << c.workMinutes << " " << c.ticks;
        EXPECT_EQ(cycle.Postpone(), c.offered) << c.workMinutes << " " << c.ticks;
    }
    RestCycle resting = Started(0, 1);
    Reach(resting, At::Rest);
    EXPECT_FALSE(resting.PostponeOffered());
    EXPECT_FALSE(resting.Postpone()) << "a menu opened before the rest began";
    EXPECT_EQ(resting.CurrentPhase(), Phase::Rest);
}

TEST(RestCycleRules, APeriodIsPostponedTwiceAndEachTimeWarnsAgain) {
    RestCycle cycle = Started(2, 1);
    for (int postponed = 0; postponed < 2; ++postponed) {
        for (int i = 0; i < 30; ++i) cycle.WorkTick();
        ASSERT_TRUE(cycle.Postpone()) << postponed;
        EXPECT_EQ(cycle.WorkLeft(), 300);
        EXPECT_EQ(cycle.PostponesLeft(), 1 - postponed);
        std::vector<int> warnedAt;
        for (int i = 0; i < 180; ++i)
            if (cycle.WorkTick() == Cue::Warn) warnedAt.push_back(cycle.WorkLeft());
        EXPECT_EQ(warnedAt, (std::vector<int>{120})) << postponed;
    }
    for (int i = 0; i < 30; ++i) cycle.WorkTick();
    ASSERT_TRUE(cycle.PostponeOffered());
    EXPECT_FALSE(cycle.Postpone()) << "a third time";
    EXPECT_EQ(cycle.WorkLeft(), 90);
    // The next work period may be postponed twice again.
    ASSERT_EQ(RunWorkOut(cycle), 91);
    ASSERT_EQ(RunRestOut(cycle), 61);
    ASSERT_TRUE(cycle.Activity());
    cycle.StartWork({2, 1, true});
    EXPECT_EQ(cycle.PostponesLeft(), 2);
}

}  // namespace
