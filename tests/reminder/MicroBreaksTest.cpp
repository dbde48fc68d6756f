// The short breaks' rules, stepped tick by tick beside a real rest cycle, as the main
// form drives them: the rest cycle's tick first, then the short breaks'.
#include <gtest/gtest.h>

#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "reminder/MicroBreaks.h"
#include "reminder/RestCycle.h"

namespace {

using Cue = MicroBreaks::Cue;
using RestCue = RestCycle::Cue;
using Phase = RestCycle::Phase;

// A stepped clock; each tick moves it on by one. Tokens, in order:
//   wN  N ticks with input in the last second
//   iN  N ticks without input (the idle time runs on across i tokens)
//   bN  N ticks with input and the shell busy (told only when one of them asks)
//   mN  N ticks with input in a call (told only when one of them asks)
//   sN  one tick after the machine slept N seconds, woken by a key
//   L U the session locks, unlocks
//   a   keyboard or mouse activity between ticks
//   c   a click on the veil
//   k   the tray's "Skip the next short break"
//   p   "Postpone 5 minutes"
//   f   F4
// During the rest the ticks are rest ticks and the short breaks get none; after it
// there are no ticks until activity starts work (as the form's timers do).
// The trace holds, with the clock: show, again (the veil's seconds went back up),
// done, end; and from the rest cycle: alert, over, work (a work period began).
struct Driver {
    RestCycle rest;
    MicroBreaks micro;
    RestCycle::Periods restPeriods;
    int clock = 0;
    int idle = 0;
    std::string trace;

    Driver(const RestCycle::Periods& restAs, const MicroBreaks::Periods& microAs)
        : restPeriods(restAs) {
        rest.StartWork(restPeriods);
        micro.SettingsChanged(microAs);
    }

    void Note(const std::string& what) {
        trace += (trace.empty() ? "" : " ") + what + "@" + std::to_string(clock);
    }

    void Carry(Cue cue, int secondsBefore) {
        if (cue == Cue::ShowVeil) Note("show");
        if (cue == Cue::UpdateVeil && micro.SecondsLeft() > secondsBefore) Note("again");
        if (cue == Cue::EndVeil) Note("end");
        if (cue == Cue::VeilDone) Note("done");
    }

    void StartWork() {
        rest.StartWork(restPeriods);
        Note("work");
    }

    void Tick(int slept, bool busy, bool call = false) {
        ++clock;
        const bool asked = rest.ShellStateWanted() || micro.ShellStateWanted();
        const bool callAsked = rest.CallStateWanted() || micro.CallStateWanted();
        const RestCycle::Presence presence{idle, slept, busy && asked, call && callAsked};
        if (rest.CurrentPhase() == Phase::Rest) {
            if (rest.RestTick(presence) == RestCue::EndRest) Note("over");
            return;
        }
        if (rest.CurrentPhase() != Phase::Work) return;
        const RestCue restCue = rest.WorkTick(presence);
        const int before = micro.SecondsLeft();
        Carry(micro.WorkTick(presence, rest), before);
        if (restCue == RestCue::StartAlert) Note("alert");
    }

    std::string Run(const std::string& script) {
        std::istringstream in(script);
        for (std::string token; in >> token;) {
            const int n = token.size() > 1 ? std::stoi(token.substr(1)) : 0;
            const int before = micro.SecondsLeft();
            switch (token[0]) {
                case 'w':
                    for (int i = 0; i < n; ++i) {
                        idle = 0;
                        Tick(0, false);
                    }
                    break;
                case 'i':
                    for (int i = 0; i < n; ++i) {
                        ++idle;
                        Tick(0, false);
                    }
                    break;
                case 'b':
                    for (int i = 0; i < n; ++i) {
                        idle = 0;
                        Tick(0, true);
                    }
                    break;
                case 'm':
                    for (int i = 0; i < n; ++i) {
                        idle = 0;
                        Tick(0, false, true);
                    }
                    break;
                case 's':
                    idle = 0;
                    Tick(n, false);
                    break;
                case 'L':
                    rest.SessionChanged(true);
                    Carry(micro.SessionChanged(true), before);
                    break;
                case 'U':
                    rest.SessionChanged(false);
                    Carry(micro.SessionChanged(false), before);
                    break;
                case 'a': {
                    idle = 0;
                    const RestCue cue = rest.Activity();
                    Carry(micro.Activity(), before);
                    if (cue != RestCue::None) StartWork();
                    break;
                }
                case 'c': Carry(micro.Click(), before); break;
                case 'k': Carry(micro.SkipNext(), before); break;
                case 'p': rest.Postpone(); break;
                case 'f':
                    if (rest.Interrupt()) StartWork();
                    break;
            }
        }
        return trace;
    }
};

// Ten minutes of work and a minute's rest unless a row says otherwise.
constexpr RestCycle::Periods kLongWork{10, 1, true, false, false};

struct RuleCase {
    const char* what;
    MicroBreaks::Periods micro;
    RestCycle::Periods rest;
    const char* script;
    const char* trace;
};

void ExpectTraces(std::span<const RuleCase> cases) {
    for (const auto& c : cases) {
        Driver driver(c.rest, c.micro);
        EXPECT_EQ(driver.Run(c.script), c.trace) << c.what;
    }
}

TEST(MicroBreakRules, WhenTheVeilShowsAndHowItEnds) {
    // clang-format off
    const RuleCase cases[] = {
        {"due after the interval; seconds without input end it", {true, 1, 10}, kLongWork,
         "w59 i12", "show@60 done@70"},
        {"the next comes an interval after the veil ends", {true, 1, 10}, kLongWork,
         "w60 i10 w60", "show@60 done@70 show@130"},
        {"input on a tick starts the seconds again", {true, 1, 10}, kLongWork,
         "w60 i5 w1 i10", "show@60 again@66 done@76"},
        {"activity between ticks starts them again at once and counts for the next tick",
         {true, 1, 10}, kLongWork, "w60 i5 a i11", "show@60 again@65 done@76"},
        {"three times the length of input gives up", {true, 1, 10}, kLongWork,
         "w60 w30 w60", "show@60 end@90 show@150"},
        {"seconds that run out on the giving-up tick still count as had", {true, 1, 10},
         kLongWork, "w60 w20 i10", "show@60 done@90"},
        {"a click ends it at once; the next an interval later", {true, 1, 10}, kLongWork,
         "w60 i3 c w60", "show@60 end@63 show@123"},
        {"a sleep as long as the seconds left ends it as had", {true, 1, 10}, kLongWork,
         "w60 i3 s7", "show@60 done@64"},
        {"a shorter sleep woken by a key starts the seconds again", {true, 1, 10}, kLongWork,
         "w60 i3 s6", "show@60 again@64"},
        {"a click with no veil does nothing", {true, 1, 10}, kLongWork, "w30 c w30",
         "show@60"},
    };
    // clang-format on
    ExpectTraces(cases);
}

TEST(MicroBreakRules, AbsencesAndTheSession) {
    // clang-format off
    const RuleCase cases[] = {
        {"idle as long as the break counts as one, from the end of the absence",
         {true, 1, 10}, kLongWork, "w30 i10 w70", "show@100"},
        {"idle a second shorter does not", {true, 1, 10}, kLongWork, "w30 i9 w30", "show@60"},
        {"a long absence holds the count", {true, 1, 10}, kLongWork, "w30 i200 w59 w1",
         "show@290"},
        {"sleep as long as the break counts", {true, 1, 10}, kLongWork, "w30 s10 w60",
         "show@91"},
        {"shorter sleep does not, nor does it count as work", {true, 1, 10}, kLongWork,
         "w30 s9 w30", "show@60"},
        {"a lock as long as the break counts", {true, 1, 10}, kLongWork,
         "w30 L w10 U w60", "show@100"},
        {"a shorter lock does not", {true, 1, 10}, kLongWork, "w30 L w9 U w30", "show@60"},
        {"due while locked: it waits for the unlock", {true, 1, 10}, kLongWork,
         "w55 L w8 U w2", "show@64"},
        {"due while locked: the lock reaching the length counts", {true, 1, 10}, kLongWork,
         "w55 L w10 U w60", "show@125"},
        {"a lock takes the veil down; after a short one it comes back", {true, 1, 10},
         kLongWork, "w60 i3 L w3 U w1", "show@60 end@63 show@67"},
        {"after a lock as long as the break it does not", {true, 1, 10}, kLongWork,
         "w60 i3 L w10 U w59 w1", "show@60 end@63 show@133"},
    };
    // clang-format on
    ExpectTraces(cases);
}

TEST(MicroBreakRules, TheRestAndItsWarnings) {
    // clang-format off
    const RuleCase cases[] = {
        {"six minutes of work leave room for one at three", {true, 3, 10},
         {6, 1, true, false, false}, "w181", "show@180"},
        {"five do not: it would fall on the first warning", {true, 3, 10},
         {5, 1, true, false, false}, "w301", "alert@301"},
        {"the warning minutes end a veil; after the rest the count starts afresh",
         {true, 2, 100}, {5, 1, true, false, false}, "w301 w61 a w120",
         "show@120 end@180 alert@301 over@362 work@362 show@482"},
        {"a rest waiting for a presentation holds them back", {true, 1, 10},
         {3, 1, true, false, true}, "w180 b300 w1", "alert@481"},
        {"F4 during the rest: an interval from the new work period", {true, 1, 5},
         {4, 1, true, false, false}, "w60 i5 w176 w5 f w60",
         "show@60 done@65 alert@241 work@246 show@306"},
        {"a postponement: an interval from it", {true, 1, 5}, {4, 1, true, false, false},
         "w60 i5 w60 p w60", "show@60 done@65 show@185"},
        {"time away counted as the rest: an interval from the return", {true, 2, 100},
         {10, 1, true, true, false}, "w30 i61 a w120", "work@91 show@211"},
    };
    // clang-format on
    ExpectTraces(cases);
}

TEST(MicroBreakRules, PresentationsAndSkipping) {
    // clang-format off
    const RuleCase cases[] = {
        {"busy when due: dropped, the next an interval later, hold setting off",
         {true, 1, 10}, kLongWork, "w59 b1 w60", "show@120"},
        {"busy only before it falls due: it shows", {true, 1, 10}, kLongWork, "b59 w1",
         "show@60"},
        {"busy while it shows: it ends", {true, 1, 10}, kLongWork, "w60 i2 b1 w60",
         "show@60 end@63 show@123"},
        {"skip: the next due does not show and counts as had", {true, 1, 10}, kLongWork,
         "w30 k w90", "show@120"},
        {"skip while the veil shows ends that one", {true, 1, 10}, kLongWork,
         "w60 k w60", "show@60 end@60 show@120"},
        {"a skip outlasts an absence that restarts the count", {true, 1, 10}, kLongWork,
         "w30 k i15 w120", "show@165"},
        {"a skip is used once", {true, 1, 10}, kLongWork, "k w120 i10 w60",
         "show@120 done@130 show@190"},
        {"the long rest forgets a skip asked in the warning minutes", {true, 1, 5},
         {4, 1, true, false, false}, "w60 i5 w60 k w180 a w60",
         "show@60 done@65 alert@241 over@302 work@305 show@365"},
    };
    // clang-format on
    ExpectTraces(cases);
}

// Calls hold short breaks while HoldForMeetings is on.
constexpr MicroBreaks::Periods kHeldByCalls{true, 1, 10, true};
constexpr MicroBreaks::Periods kNotHeldByCalls{true, 1, 10, false};

TEST(MicroBreakRules, Calls) {
    // clang-format off
    const RuleCase cases[] = {
        {"a call when due: dropped, the next an interval later", kHeldByCalls, kLongWork,
         "w59 m1 w60", "show@120"},
        {"calls not held: the same call leaves it", kNotHeldByCalls, kLongWork, "w59 m1",
         "show@60"},
        {"a call only before it falls due: it shows", kHeldByCalls, kLongWork, "m59 w1",
         "show@60"},
        {"a call while it shows: it ends", kHeldByCalls, kLongWork, "w60 i2 m1 w60",
         "show@60 end@63 show@123"},
        {"calls not held: a call while it shows is only input", kNotHeldByCalls, kLongWork,
         "w60 i2 m1 i10", "show@60 again@63 done@73"},
        {"a rest waiting for a call holds them back", kHeldByCalls,
         {3, 1, true, false, false, true}, "w180 m300 w1", "alert@481"},
    };
    // clang-format on
    ExpectTraces(cases);
}

TEST(MicroBreakRules, TheVeilCountsDownASecondATickWithoutInput) {
    Driver driver(kLongWork, {true, 1, 5});
    driver.Run("w59");
    std::vector<int> shown;
    Cue cue = Cue::None;
    for (int i = 1; cue != Cue::VeilDone && i < 20; ++i) {
        cue = driver.micro.WorkTick({i, 0, false}, driver.rest);
        if (cue == Cue::ShowVeil || cue == Cue::UpdateVeil)
            shown.push_back(driver.micro.SecondsLeft());
    }
    EXPECT_EQ(cue, Cue::VeilDone);
    EXPECT_EQ(shown, (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_FALSE(driver.micro.VeilShowing());
    EXPECT_EQ(driver.micro.SecondsToNext(), 60);
}

TEST(MicroBreakRules, OffNothingFallsDueAndNothingChanges) {
    Driver driver(kLongWork, {false, 1, 10});
    EXPECT_EQ(driver.Run("w200 k c a L w30 U i50 b10 s100 w100"), "");
    EXPECT_FALSE(driver.micro.SkipPending());
    EXPECT_EQ(driver.micro.SecondsToNext(), MicroBreaks::NoneComing);
    EXPECT_FALSE(driver.micro.ShellStateWanted());
    // Turned on, the count starts then.
    EXPECT_EQ(driver.micro.SettingsChanged({true, 1, 10}), Cue::None);
    EXPECT_EQ(driver.Run("w60"), "show@451");
}

TEST(MicroBreakRules, ChangedSettingsRestartTheCountAndEndAVeil) {
    Driver driver(kLongWork, {true, 1, 10});
    driver.Run("w30");
    EXPECT_EQ(driver.micro.SettingsChanged({true, 1, 10}), Cue::None) << "the same periods";
    EXPECT_EQ(driver.micro.SecondsToNext(), 30);
    EXPECT_EQ(driver.micro.SettingsChanged({true, 1, 10, true}), Cue::None) << "calls alone";
    EXPECT_EQ(driver.micro.SecondsToNext(), 30);
    EXPECT_EQ(driver.micro.SettingsChanged({true, 2, 10}), Cue::None);
    EXPECT_EQ(driver.micro.SecondsToNext(), 120);
    driver.Run("w120");
    ASSERT_TRUE(driver.micro.VeilShowing());
    EXPECT_EQ(driver.micro.SettingsChanged({true, 2, 20}), Cue::EndVeil);
    EXPECT_FALSE(driver.micro.VeilShowing());
    EXPECT_EQ(driver.micro.SecondsToNext(), 120);
    driver.Run("w120");
    EXPECT_EQ(driver.micro.SettingsChanged({false, 2, 20}), Cue::EndVeil);
    EXPECT_EQ(driver.micro.SecondsToNext(), MicroBreaks::NoneComing);
}

struct RangeCase {
    MicroBreaks::Periods periods;
    int interval, length;
};

TEST(MicroBreakRules, PeriodsAreHeldToTheirRanges) {
    const RangeCase cases[] = {
        {{true, 0, 0}, 60, 5},           {{true, -5, -5}, 60, 5},
        {{true, 1440, 600}, 86399, 600}, {{true, 99999999, 601}, 86399, 600},
        {{true, 20, 20}, 1200, 20},
    };
    for (const auto& c : cases) {
        MicroBreaks micro;
        micro.SettingsChanged(c.periods);
        EXPECT_EQ(micro.IntervalSeconds(), c.interval) << c.periods.intervalMinutes;
        EXPECT_EQ(micro.LengthSeconds(), c.length) << c.periods.lengthSeconds;
    }
}

TEST(MicroBreakRules, SecondsToTheNextOne) {
    Driver driver({5, 1, true, false, false}, {true, 1, 10});
    driver.Run("w30");
    EXPECT_EQ(driver.micro.SecondsToNext(), 30);
    driver.Run("k");
    EXPECT_EQ(driver.micro.SecondsToNext(), 90) << "the skipped one counts as had";
    driver.Run("w90");
    EXPECT_EQ(driver.micro.SecondsToNext(), 0) << "showing";
    driver.Run("w60");
    EXPECT_EQ(driver.micro.SecondsToNext(), MicroBreaks::NoneComing) << "the warning minutes";
    driver.Run("L");
    EXPECT_EQ(driver.micro.SecondsToNext(), MicroBreaks::NoneComing);

    // A rest held by a presentation, however long: none comes before it.
    Driver held({3, 1, true, false, true}, {true, 1, 10});
    held.Run("w180 b100");
    ASSERT_TRUE(held.rest.RestHeld());
    EXPECT_EQ(held.micro.SecondsToNext(), MicroBreaks::NoneComing);
}

TEST(MicroBreakRules, TheShellIsAskedOnlyWhenOneFallsDueOrShows) {
    Driver driver(kLongWork, {true, 1, 5});
    std::vector<int> askedAt;
    auto step = [&](const char* script) {
        if (driver.micro.ShellStateWanted()) askedAt.push_back(driver.clock + 1);
        driver.Run(script);
    };
    for (int i = 0; i < 70; ++i) step(i < 60 ? "w1" : "i1");
    // Due on tick 60, shown from it to tick 65 (the tick it ends on included).
    EXPECT_EQ(askedAt, (std::vector<int>{60, 61, 62, 63, 64, 65}));
    // Not with a skip pending (the one due on tick 130), nor while locked (the one
    // due on tick 190, four seconds into a lock).
    askedAt.clear();
    driver.Run("k");
    for (int i = 0; i < 70; ++i) step("w1");
    driver.Run("w47 L");
    for (int i = 0; i < 4; ++i) step("w1");
    EXPECT_EQ(askedAt, std::vector<int>{});
    EXPECT_EQ(driver.micro.SecondsToNext(), 0) << "due, waiting for the unlock";
    driver.Run("U");
    EXPECT_TRUE(driver.micro.ShellStateWanted());
}

// Whether a call goes on is asked with the shell's state, and only while calls hold them.
TEST(MicroBreakRules, TheCallIsAskedWithTheShellWhileCallsHoldThem) {
    for (const bool calls : {true, false}) {
        Driver driver(kLongWork, {true, 1, 5, calls});
        int shell = 0, call = 0;
        for (int i = 0; i < 70; ++i) {
            if (driver.micro.ShellStateWanted()) ++shell;
            if (driver.micro.CallStateWanted()) ++call;
            ASSERT_TRUE(!driver.micro.CallStateWanted() || driver.micro.ShellStateWanted()) << i;
            driver.Run(i < 60 ? "w1" : "i1");
        }
        EXPECT_EQ(shell, 6);
        EXPECT_EQ(call, calls ? 6 : 0);
    }
}

// The form measures the shell once when either asks and gives both the same
// presence: the rest cycle answers as before when told outside the time it asks.
TEST(MicroBreakRules, TheRestCycleIgnoresAShellStateItDidNotAskFor) {
    const RestCycle::Periods periods{5, 1, true, true, true};
    RestCycle told, untold;
    told.StartWork(periods);
    untold.StartWork(periods);
    int toldWhileUnasked = 0;
    for (int i = 0; i < 400; ++i) {
        const bool wanted = told.ShellStateWanted();
        if (!wanted) ++toldWhileUnasked;
        ASSERT_EQ(told.WorkTick({0, 0, !wanted}), untold.WorkTick({0, 0, false})) << i;
        ASSERT_EQ(told.RestTick(), untold.RestTick()) << i;
    }
    EXPECT_GT(toldWhileUnasked, 150);
    EXPECT_EQ(told.CurrentPhase(), Phase::RestOver);
}

}  // namespace
