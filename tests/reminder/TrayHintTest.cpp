// The tray hint: today's texts in every shipped language, and texts too long for
// the shell cut without losing the time left.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <functional>
#include <string>

#include "foundation/Messages.h"
#include "foundation/Paths.h"
#include "reminder/TrayHint.h"
#include "reminder/TrayTexts.h"
#include "tests/support/TestSupport.h"

namespace {

// What every hint must be: short enough for szTip, whole characters only.
void ExpectFitsTheShell(const std::wstring& hint, const std::string& name) {
    EXPECT_LE(hint.size(), TrayHint::MaxLength) << name;
    ASSERT_FALSE(hint.empty()) << name;
    EXPECT_FALSE(IS_HIGH_SURROGATE(hint.back())) << name << ": ends inside a surrogate pair";
}

// The longest short day name and time without seconds a locale gives, as
// "ddd hh:mm" reads there: asked of the locale itself over a whole week and every
// hour, at a minute with two digits.
std::wstring LongestDayAndTime(const wchar_t* locale) {
    std::wstring day, time;
    for (LCTYPE name = LOCALE_SABBREVDAYNAME1; name <= LOCALE_SABBREVDAYNAME7; ++name) {
        wchar_t text[80] = L"";
        EXPECT_GT(GetLocaleInfoEx(locale, name, text, 80), 0);
        if (std::wcslen(text) > day.size()) day = text;
    }
    for (WORD hour = 0; hour < 24; ++hour) {
        SYSTEMTIME when{};
        when.wYear = 2027, when.wMonth = 9, when.wDay = 8, when.wHour = hour, when.wMinute = 59;
        wchar_t text[80] = L"";
        EXPECT_GT(GetTimeFormatEx(locale, TIME_NOSECONDS, &when, nullptr, text, 80), 0);
        if (std::wcslen(text) > time.size()) time = text;
    }
    return day + L" " + time;
}

// The longer of what the locale of the language's number and the user's own give:
// a language is read with its own locale, or with the one the user set.
std::wstring LongestDayAndTimeFor(const std::wstring& language) {
    wchar_t locale[LOCALE_NAME_MAX_LENGTH] = L"";
    const LCID id = static_cast<LCID>(std::stoul(LanguageCode(language)));
    EXPECT_GT(LCIDToLocaleName(id, locale, LOCALE_NAME_MAX_LENGTH, 0), 0) << id;
    const std::wstring own = LongestDayAndTime(locale);
    const std::wstring users = LongestDayAndTime(LOCALE_NAME_USER_DEFAULT);
    return own.size() >= users.size() ? own : users;
}

// The text as it reads with another day and time: `local`, the one the user's
// locale put in it, replaced by `theirs`.
std::wstring ElsewhereReads(std::wstring text, const std::wstring& local,
                            const std::wstring& theirs) {
    const size_t at = text.find(local);
    EXPECT_NE(at, std::wstring::npos) << test::Narrow(text) << " lacks " << test::Narrow(local);
    return at == std::wstring::npos ? text : text.replace(at, local.size(), theirs);
}

TEST(TrayHint, EveryShippedLanguageReadsAsBefore) {
    ASSERT_FALSE(test::EnvVar(L"TARVEL_SOURCE").empty()) << "run through ctest";
    // The source's data folder stands in for an installation folder.
    SetAppDirOverride(test::UnixToWindowsPath(test::EnvVar(L"TARVEL_SOURCE")) + L"\\data\\");
    const StringList languages = ListLanguages();
    SetAppDirOverride(L"");
    ASSERT_GE(languages.size(), 7u) << "the shipped language files were not found";
    for (const std::wstring& language : languages) {
        SetAppDirOverride(test::UnixToWindowsPath(test::EnvVar(L"TARVEL_SOURCE")) + L"\\data\\");
        Texts texts;
        texts.Switch(language);
        SetAppDirOverride(L"");
        const std::string name = test::Narrow(language);
        ASSERT_TRUE(texts.MessagesLoaded()) << name;
        const MessageTable& m = texts.Msg();
        for (const wchar_t* time : {L"00:00:00", L"23:59:59"}) {
            const std::wstring hint = TrayHint::TimeLeft(m.TarvelTitle, time, m.TimeLeft).Text();
            EXPECT_EQ(hint, m.TarvelTitle + L" - " + time + L" " + m.TimeLeft) << name;
            ExpectFitsTheShell(hint, name);
        }
        // The time to the next short break follows whole.
        const std::wstring next = NextShortBreakText(86399, m.NextShortBreak);
        EXPECT_NE(next.find(L"23:59:59"), std::wstring::npos) << name;
        const std::wstring withNext =
            TrayHint::TimeLeft(m.TarvelTitle, L"23:59:59", m.TimeLeft).Add(next).Text();
        EXPECT_EQ(withNext, m.TarvelTitle + L" - 23:59:59 " + m.TimeLeft + L" - " + next) << name;
        // And the day's rests after it, a busy day's counts whole too.
        const std::wstring rests = RestsTodayText(m.RestsToday, 999, 999);
        EXPECT_NE(rests.find(L"999"), rests.rfind(L"999")) << name;
        const std::wstring withRests = TrayHint::TimeLeft(m.TarvelTitle, L"23:59:59", m.TimeLeft)
                                           .Add(next)
                                           .Add(rests)
                                           .Text();
        EXPECT_EQ(withRests, withNext + L" - " + rests) << name;
        ExpectFitsTheShell(withRests, name);
        // Until when a quiet time lasts, with the longest day and time the language's
        // own locale or the user's gives.
        const LocalTime when{2027, 9, 8, 23, 59};
        const std::wstring here = DayAndTimeText(when), longest = LongestDayAndTimeFor(language);
        const std::wstring outsideHours =
            ElsewhereReads(UntilText(m.OutsideHours, when), here, longest);
        const std::wstring pausedUntil =
            ElsewhereReads(UntilText(m.PausedUntil, when), here, longest);
        // A state one character longer than the hint holds would be cut, as one that
        // fills it exactly is not.
        const std::wstring full =
            std::wstring(TrayHint::MaxLength - (m.TarvelTitle + L" - ").size(), L'x');
        EXPECT_EQ(TrayHint::State(m.TarvelTitle, full).Text(), m.TarvelTitle + L" - " + full);
        EXPECT_NE(TrayHint::State(m.TarvelTitle, full + L"x").Text(),
                  m.TarvelTitle + L" - " + full + L"x");
        for (const std::wstring& state : {m.TimeOut, m.RestWaits, m.RestWaitsForCall, outsideHours,
                                          pausedUntil, m.PausedUntilResumed}) {
            const std::wstring hint = TrayHint::State(m.TarvelTitle, state).Text();
            EXPECT_EQ(hint, m.TarvelTitle + L" - " + state) << name;
            ExpectFitsTheShell(hint, name);
        }
        // Reasons as long as any shipped text, more than fit: cut, the time kept.
        const std::wstring hint = TrayHint::TimeLeft(m.TarvelTitle, L"23:59:59", m.TimeLeft)
                                      .Add(m.RestWaits)
                                      .Add(m.RestWaits)
                                      .Add(m.RestWaits)
                                      .Text();
        EXPECT_EQ(hint.rfind(m.TarvelTitle + L" - 23:59:59 " + m.TimeLeft + L" - ", 0), 0u) << name;
        EXPECT_GT(hint.size(), (m.TarvelTitle + L" - 23:59:59 " + m.TimeLeft).size()) << name;
        ExpectFitsTheShell(hint, name);
    }
}

std::wstring Repeat(const std::wstring& piece, size_t times) {
    std::wstring text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(TrayHint, TooLongTextsAreCutAtTheEndAndTheTimeStays) {
    const std::wstring smile = L"\xD83D\xDE00";  // one character, two UTF-16 units
    const std::wstring t200(200, L'T');
    const struct {
        const char* name;
        std::function<TrayHint()> hint;
        std::wstring expected;
    } cases[] = {
        {"parts in the order added",
         [] {
             return TrayHint::TimeLeft(L"Tarvel", L"00:10:00", L" left")
                 .Add(L"Paused")
                 .Add(L"3 short breaks");
         },
         L"Tarvel - 00:10:00  left - Paused - 3 short breaks"},
        {"a state with a part",
         [] { return TrayHint::State(L"Tarvel", L"Have a rest!").Add(L"Meeting"); },
         L"Tarvel - Have a rest! - Meeting"},
        {"exactly full",
         [] { return TrayHint::TimeLeft(L"Tarvel", L"00:10:00", std::wstring(109, L'x')); },
         L"Tarvel - 00:10:00 " + std::wstring(109, L'x')},
        {"a long label is cut",
         [] { return TrayHint::TimeLeft(L"Tarvel", L"00:10:00", std::wstring(300, L'x')); },
         L"Tarvel - 00:10:00 " + std::wstring(109, L'x')},
        {"the part that does not fit is cut, those after it dropped",
         [&] {
             return TrayHint::TimeLeft(L"Tarvel", L"00:10:00", L"left").Add(t200).Add(L"Paused");
         },
         L"Tarvel - 00:10:00 left - " + std::wstring(102, L'T')},
        {"a part with room for its separator alone is dropped",
         [] {
             return TrayHint::TimeLeft(L"Tarvel", L"00:10:00", std::wstring(106, L'x'))
                 .Add(L"Paused");
         },
         L"Tarvel - 00:10:00 " + std::wstring(106, L'x')},
        {"a part with room for one character",
         [] {
             return TrayHint::TimeLeft(L"Tarvel", L"00:10:00", std::wstring(105, L'x'))
                 .Add(L"Paused");
         },
         L"Tarvel - 00:10:00 " + std::wstring(105, L'x') + L" - P"},
        {"a long title gives way to the time",
         [] {
             return TrayHint::TimeLeft(std::wstring(200, L'T'), L"23:59:59", L" left")
                 .Add(L"Paused");
         },
         std::wstring(116, L'T') + L" - 23:59:59"},
        {"a cut never splits a pair in the title",
         [&] { return TrayHint::TimeLeft(L"a" + Repeat(smile, 100), L"23:59:59", L" left"); },
         L"a" + Repeat(smile, 57) + L" - 23:59:59"},
        {"a cut never splits a pair in the label",
         [&] { return TrayHint::TimeLeft(L"Tarvel", L"00:10:00", Repeat(smile, 100)); },
         L"Tarvel - 00:10:00 " + Repeat(smile, 54)},
        {"a cut never splits a pair in a part",
         [&] {
             return TrayHint::TimeLeft(L"Tarvel", L"00:10:00", L"left").Add(Repeat(smile, 100));
         },
         L"Tarvel - 00:10:00 left - " + Repeat(smile, 51)},
        {"a long state is cut", [] { return TrayHint::State(L"Tarvel", std::wstring(300, L's')); },
         L"Tarvel - " + std::wstring(118, L's')},
        {"a time too long for the hint is all there is",
         [] { return TrayHint::TimeLeft(L"Tarvel", std::wstring(130, L'9'), L" left"); },
         std::wstring(127, L'9')},
    };
    for (const auto& c : cases) {
        const std::wstring hint = c.hint().Text();
        EXPECT_EQ(hint, c.expected) << c.name;
        ExpectFitsTheShell(hint, c.name);
    }
}

}  // namespace
