// The work and rest rules on their own, stepped tick by tick without a window.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "reminder/RestCycle.h"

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
        const std::string name =
            std::to_string(static_cast<int>(c.at)) + " " + std::to_string(c.canInterrupt);
        RestCycle forActivity = Started(0, 1, c.canInterrupt);
        Reach(forActivity, c.at);
        EXPECT_EQ(forActivity.Activity(), c.activityStartsWork ? Cue::StartWork : Cue::None)
            << name;
        EXPECT_EQ(forActivity.Activity(), Cue::None) << name << ": only the first activity counts";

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
    ASSERT_EQ(cycle.Activity(), Cue::StartWork);
    cycle.StartWork({3, 0, true});
    EXPECT_EQ(cycle.WorkLeft(), 180);
    EXPECT_EQ(cycle.Activity(), Cue::None);
}

TEST(RestCycleRules, AFailedAlertEndsTheRestAtOnce) {
    RestCycle cycle = Started(0, 5);
    Reach(cycle, At::Rest);
    cycle.AlertFailed();
    EXPECT_EQ(cycle.CurrentPhase(), Phase::RestOver);
    EXPECT_TRUE(cycle.RestFinished());
    EXPECT_EQ(cycle.RestTick(), Cue::None);
    EXPECT_EQ(cycle.Activity(), Cue::StartWork);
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
    ASSERT_EQ(cycle.Activity(), Cue::StartWork);
    cycle.StartWork({2, 1, true});
    EXPECT_EQ(cycle.PostponesLeft(), 2);
}

// A stepped clock for the rules of time away and held rests. Tokens, in order:
//   wN  N ticks with the user present (a work or a rest tick, by phase)
//   iN  N ticks with no input: idle for 1, 2, ... N seconds
//   bN  N ticks with the shell busy (a presentation), asked only when wanted
//   mN  N ticks in a call (the camera or microphone in use), asked only when wanted
//   xN  N ticks with both
//   sN  one tick after the machine slept N seconds
//   L U the session locks, unlocks
//   a   keyboard or mouse activity
// The trace holds what the cycle answered: warnN (work seconds left), alert, end,
// stop, resume, work, away, and L and U where they happened.
std::string Drive(RestCycle& cycle, const RestCycle::Periods& periods, const std::string& script) {
    std::istringstream in(script);
    std::string trace;
    auto note = [&](const std::string& what) { trace += (trace.empty() ? "" : " ") + what; };
    auto tick = [&](int idle, int slept, bool busy, bool call = false) {
        const RestCycle::Presence presence{idle, slept, busy && cycle.ShellStateWanted(),
                                           call && cycle.CallStateWanted()};
        Cue cue = Cue::None;
        if (cycle.CurrentPhase() == Phase::Work)
            cue = cycle.WorkTick(presence);
        else if (cycle.CurrentPhase() == Phase::Rest)
            cue = cycle.RestTick(presence);
        if (cue == Cue::Warn) note("warn" + std::to_string(cycle.WorkLeft()));
        if (cue == Cue::StartAlert) note("alert");
        if (cue == Cue::EndRest) note("end");
        if (cue == Cue::ResumeAlert) note("resume");
    };
    for (std::string token; in >> token;) {
        const int n = token.size() > 1 ? std::stoi(token.substr(1)) : 0;
        switch (token[0]) {
            case 'w':
                for (int i = 0; i < n; ++i) tick(0, 0, false);
                break;
            case 'i':
                for (int i = 1; i <= n; ++i) tick(i, 0, false);
                break;
            case 'b':
                for (int i = 0; i < n; ++i) tick(0, 0, true);
                break;
            case 'm':
                for (int i = 0; i < n; ++i) tick(0, 0, false, true);
                break;
            case 'x':
                for (int i = 0; i < n; ++i) tick(0, 0, true, true);
                break;
            case 's': tick(0, n, false); break;
            case 'L':
                note("L");
                if (cycle.SessionChanged(true) == Cue::StopAlert) note("stop");
                break;
            case 'U':
                note("U");
                cycle.SessionChanged(false);
                break;
            case 'a': {
                const Cue cue = cycle.Activity();
                note(cue == Cue::StartWork            ? "work"
                     : cue == Cue::StartWorkAfterAway ? "away"
                                                      : "-");
                // As the form does: the next work period begins.
                if (cue != Cue::None) cycle.StartWork(periods);
                break;
            }
        }
    }
    return trace;
}

struct AwayCase {
    const char* what;
    int work, rest;
    bool away, hold;
    const char* script;
    const char* trace;
    int workLeft;  // afterwards; -1: not looked at
};

TEST(RestCycleRules, TimeAwayAndPresentationsTable) {
    const AwayCase cases[] = {
        // A three-minute work period, a one-minute rest (five where a lock must stay short).
        {"sleep shorter than the rest: the count stands while asleep", 3, 1, true, true,
         "w100 s30 w80", "warn120 warn60 alert", -1},
        {"sleep longer than the rest counts as the rest", 3, 1, true, true, "w100 s3600 w30 a w5",
         "warn120 away", 175},
        {"sleep after idle time adds up to a rest", 3, 1, true, true, "w10 i40 s30 w5 a", "away",
         180},
        {"lock shorter than the rest", 3, 1, true, true, "w10 L w30 U w141",
         "L U warn120 warn60 alert", -1},
        {"lock longer than the rest counts as the rest", 3, 1, true, true, "w10 L w200 U w5 a",
         "L warn120 U away", 180},
        {"a rest due while locked waits for the unlock", 1, 5, true, true, "w30 L w60 U w1",
         "L U alert", 0},
        {"a lock stops a running alert, the rest counts on", 0, 5, true, true,
         "w1 w5 L w10 U w1 w2", "alert L stop U resume", -1},
        {"a lock shorter than a one-minute rest still ends the rest on time", 0, 1, true, true,
         "w1 L w61", "alert L stop end", -1},
        {"idle as long as the rest counts as the rest", 3, 1, true, true, "w10 i61 a",
         "warn120 away", 180},
        {"idle shorter than the rest", 3, 1, true, true, "w10 i59 w112", "warn120 warn60 alert",
         -1},
        {"a rest of no length has nothing to count time away against", 1, 0, true, true, "w10 i70",
         "alert end", -1},
        {"a presentation holds back the warnings and the rest", 3, 1, true, true, "w50 b300 w1",
         "alert", 0},
        {"a warning held back is not replayed", 3, 1, true, true, "w50 b20 w111", "warn60 alert",
         -1},
        {"both settings off: sleep, lock, idle and presentations change nothing", 3, 1, false,
         false, "w10 L s3600 i60 b110 U w1", "L warn120 warn60 alert U", -1},
        {"presentations off", 3, 1, true, false, "w50 b131", "warn120 warn60 alert", -1},
        {"time away off", 3, 1, false, true, "w10 i300", "warn120 warn60 alert end", -1},
    };
    for (const auto& c : cases) {
        const RestCycle::Periods periods{c.work, c.rest, true, c.away, c.hold};
        RestCycle cycle;
        cycle.StartWork(periods);
        EXPECT_EQ(Drive(cycle, periods, c.script), c.trace) << c.what;
        if (c.workLeft >= 0) {
            EXPECT_EQ(cycle.WorkLeft(), c.workLeft) << c.what;
        }
    }
}

struct CauseCase {
    const char* what;
    const char* script;  // as Drive reads it; the time away counts as the rest at its end
    long long absence;
    RestCycle::AwayCause cause;
};

// What the record says of a time away that counted: how long, and why.
TEST(RestCycleRules, TimeAwayThatCountedKnowsItsLengthAndCause) {
    using Cause = RestCycle::AwayCause;
    const CauseCase cases[] = {
        {"idle", "w10 i75", 75, Cause::Idle},
        {"a lock", "w10 L w70", 70, Cause::Lock},
        {"idle, then a lock", "w10 i20 L w50", 70, Cause::Lock},
        {"sleep", "w10 s3600", 3600, Cause::Sleep},
        {"idle, then sleep", "w10 i40 s30", 70, Cause::Sleep},
        // An earlier absence ended by input leaves no cause behind.
        {"a short lock, input, then idle", "w10 L w20 U w1 i70", 70, Cause::Idle},
    };
    for (const auto& c : cases) {
        const RestCycle::Periods periods{3, 1, true, true, true};
        RestCycle cycle;
        cycle.StartWork(periods);
        Drive(cycle, periods, c.script);
        ASSERT_TRUE(cycle.AwayCounted()) << c.what;
        EXPECT_EQ(cycle.Absence(), c.absence) << c.what;
        EXPECT_EQ(cycle.AbsenceCause(), c.cause) << c.what;
    }
}

struct CallCase {
    const char* what;
    bool presentations, calls;  // what holds the rest
    const char* script;
    const char* trace;
};

// A three-minute work period and a one-minute rest; time away off.
TEST(RestCycleRules, CallsTable) {
    // clang-format off
    const CallCase cases[] = {
        {"a call holds back the warnings and the rest", false, true, "w50 m300 w1", "alert"},
        {"calls off: the same call changes nothing", false, false, "w50 m131",
         "warn120 warn60 alert"},
        {"a warning held back by a call is not replayed", false, true, "w50 m20 w111",
         "warn60 alert"},
        {"calls hold whatever the presentation setting says", true, true, "w50 m300 w1", "alert"},
        {"a presentation does not hold with only calls on", false, true, "w50 b131",
         "warn120 warn60 alert"},
        {"a call does not hold with only presentations on", true, false, "w50 m131",
         "warn120 warn60 alert"},
        {"a presentation and a call, one after the other", true, true, "w50 b100 m100 x100 w1",
         "alert"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const RestCycle::Periods periods{3, 1, true, false, c.presentations, c.calls};
        RestCycle cycle;
        cycle.StartWork(periods);
        EXPECT_EQ(Drive(cycle, periods, c.script), c.trace) << c.what;
    }
}

struct HoldCase {
    RestCycle::Presence first;
    RestCycle::Hold firstHolds;
    RestCycle::Presence then;
    RestCycle::Hold thenHolds;
};

TEST(RestCycleRules, AHeldRestTellsWhatItWaitsFor) {
    using Hold = RestCycle::Hold;
    const RestCycle::Presence busy{0, 0, true, false}, call{0, 0, false, true},
        both{0, 0, true, true};
    const HoldCase cases[] = {
        {busy, Hold::Presentation, call, Hold::Call},
        {call, Hold::Call, busy, Hold::Presentation},
        {both, Hold::Presentation, call, Hold::Call},
    };
    for (const auto& c : cases) {
        RestCycle cycle;
        cycle.StartWork({0, 1, true, false, true, true});
        EXPECT_EQ(cycle.HeldFor(), Hold::None);
        EXPECT_EQ(cycle.WorkTick(c.first), Cue::None);
        EXPECT_TRUE(cycle.RestHeld());
        EXPECT_EQ(cycle.HeldFor(), c.firstHolds);
        EXPECT_EQ(cycle.WorkTick(c.then), Cue::None);
        EXPECT_EQ(cycle.HeldFor(), c.thenHolds);
        EXPECT_EQ(cycle.WorkTick({}), Cue::StartAlert);
        EXPECT_FALSE(cycle.RestHeld());
        EXPECT_EQ(cycle.HeldFor(), Hold::None);
    }
}

TEST(RestCycleRules, AHeldRestSaysSoAndStartsOnTheTickAfterTheShellClears) {
    RestCycle cycle;
    cycle.StartWork({0, 1, true, true, true});
    EXPECT_TRUE(cycle.ShellStateWanted());
    EXPECT_EQ(cycle.WorkTick({0, 0, true}), Cue::None);
    EXPECT_TRUE(cycle.RestHeld());
    for (int i = 0; i < 3600; ++i)
        ASSERT_EQ(cycle.WorkTick({0, 0, true}), Cue::None) << "no upper limit";
    EXPECT_EQ(cycle.WorkTick({}), Cue::StartAlert);
    EXPECT_FALSE(cycle.ShellStateWanted()) << "nothing to ask during the rest";
}

TEST(RestCycleRules, TheShellIsAskedOnlyNearTheRest) {
    RestCycle cycle;
    cycle.StartWork({5, 1, true, true, true});
    int wanted = 0;
    for (int i = 0; i < 301; ++i) {
        if (cycle.ShellStateWanted()) ++wanted;
        cycle.WorkTick({});
    }
    ASSERT_EQ(cycle.CurrentPhase(), Phase::Rest);
    EXPECT_EQ(wanted, 122);  // from 121 seconds left to the tick that finds 0
    RestCycle off;
    off.StartWork({1, 1, true, true, false});
    EXPECT_FALSE(off.ShellStateWanted());
}

// Whether a call goes on is read when the shell's state would be, and only with calls on.
TEST(RestCycleRules, TheCallIsAskedOnlyNearTheRest) {
    const struct {
        bool presentations, calls;
        int shellWanted, callWanted;
    } cases[] = {{false, true, 0, 122}, {true, false, 122, 0}, {true, true, 122, 122}};
    for (const auto& c : cases) {
        RestCycle cycle;
        cycle.StartWork({5, 1, true, true, c.presentations, c.calls});
        int shell = 0, call = 0;
        for (int i = 0; i < 301; ++i) {
            if (cycle.ShellStateWanted()) ++shell;
            if (cycle.CallStateWanted()) ++call;
            cycle.WorkTick({});
        }
        ASSERT_EQ(cycle.CurrentPhase(), Phase::Rest);
        EXPECT_EQ(shell, c.shellWanted);
        EXPECT_EQ(call, c.callWanted);
        EXPECT_FALSE(cycle.CallStateWanted()) << "nothing to ask during the rest";
    }
}

}  // namespace
