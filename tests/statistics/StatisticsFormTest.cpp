// The Statistics window on a real form with a record in a temporary folder: today's
// figures, the chart's days and the day under the pointer, the totals, a torn or
// newer record, a missing one, one that cannot be read or written, and the export.
#include <gtest/gtest.h>

#include <windows.h>
#include <dlgs.h>

#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/Handles.h"
#include "foundation/Messages.h"
#include "reminder/TrayTexts.h"
#include "statistics/FormStatistics.h"
#include "statistics/StatisticsTexts.h"
#include "tests/support/AppFolderTest.h"
#include "tests/support/TestSupport.h"

namespace {

using test::Narrow;

const LocalTime kToday{2027, 1, 14, 15, 0};

// Several days: today in full, one day earlier this week, one earlier this month,
// one in the month before (outside the chart's 14 days).
const char* const kRecord =
    "time,event,seconds,detail\r\n"
    "2026-12-31T10:00:00+01:00,rest-start,,\r\n"
    "2026-12-31T10:10:00+01:00,rest-complete,,\r\n"
    "2027-01-03T10:00:00+01:00,rest-start,,\r\n"
    "2027-01-03T10:10:00+01:00,rest-complete,,\r\n"
    "2027-01-10T10:00:00+01:00,rest-start,,\r\n"
    "2027-01-10T10:10:00+01:00,rest-complete,,\r\n"
    "2027-01-14T09:00:00+01:00,work-start,,\r\n"
    "2027-01-14T09:50:00+01:00,rest-start,,\r\n"
    "2027-01-14T10:00:00+01:00,rest-complete,,\r\n"
    "2027-01-14T10:00:00+01:00,work-start,,\r\n"
    "2027-01-14T10:50:00+01:00,rest-start,,\r\n"
    "2027-01-14T10:50:00+01:00,postpone,,\r\n"
    "2027-01-14T10:55:00+01:00,rest-start,,\r\n"
    "2027-01-14T10:58:00+01:00,rest-early,180,\r\n"
    "2027-01-14T11:00:00+01:00,work-start,,\r\n"
    "2027-01-14T11:20:00+01:00,micro-complete,,\r\n"
    "2027-01-14T11:40:00+01:00,micro-skip,,\r\n"
    "2027-01-14T12:00:00+01:00,away,600,idle\r\n"
    "2027-01-14T12:20:00+01:00,held,90,presentation\r\n"
    "2027-01-14T12:30:00+01:00,rest-start,,\r\n"
    "2027-01-14T12:40:00+01:00,rest-complete,,\r\n";

class StatisticsFormTest : public test::AppFolderTest {
protected:
    void SetUp() override {
        AppFolderTest::SetUp();
        texts.Switch(L"Test");
        record = dir / L"Tarvel - tester - history.csv";
    }
    // The form for the record, made (and shown, so the chart has its size on screen).
    void Make(bool show = false) {
        form.RecordFileName = record;
        form.Today = [] { return kToday; };
        form.Create();
        if (show) {
            form.Show();
            ASSERT_TRUE(test::PumpUntil([&] { return form.Visible(); }, 5000));
        }
    }
    std::vector<std::wstring> TodayCaptions() const {
        return {form.LTodayRests.Caption(),     form.LTodayEndedEarly.Caption(),
                form.LTodayPostponed.Caption(), form.LTodayAway.Caption(),
                form.LTodayHeld.Caption(),      form.LTodayShortBreaks.Caption(),
                form.LTodayWork.Caption()};
    }

    Texts texts;
    std::wstring record;
    TStatisticsForm form{texts};
};

TEST_F(StatisticsFormTest, ShowsTodaysFiguresAndTheTotals) {
    test::WriteFileBytes(record, kRecord);
    Make();
    EXPECT_EQ(form.Name(), L"StatisticsForm");
    EXPECT_EQ(form.Caption(), L"Statistics");
    const std::vector<std::wstring> expected = {
        L"Rests: 2 of 4",
        L"Ended early: 1",
        L"Postponed: 1",
        L"Time away counted as rest: 1 (" + HoursMinutesText(600) + L")",
        L"Time held for presentations and calls: " + HoursMinutesText(90),
        L"Short breaks: 1 completed, 1 skipped",
        // 09:00-09:50, 10:00-10:50 and 11:00 to the time away at 12:00.
        L"Work time: " + HoursMinutesText(9600),
    };
    EXPECT_EQ(TodayCaptions(), expected);
    EXPECT_EQ(form.LWeek.Caption(),
              L"Last 7 days: rests 3 of 5, short breaks 1, work " + HoursMinutesText(9600));
    EXPECT_EQ(form.LMonth.Caption(),
              L"This month: rests 4 of 6, short breaks 1, work " + HoursMinutesText(9600));
    EXPECT_FALSE(form.LRecordProblem.Visible());
}

TEST_F(StatisticsFormTest, TheChartHoldsTheLastFourteenDaysTodayLast) {
    test::WriteFileBytes(record, kRecord);
    Make();
    const auto& items = form.Chart.Items();
    ASSERT_EQ(items.size(), 14u);
    ASSERT_EQ(form.ShownDayNumbers().size(), 14u);
    EXPECT_EQ(form.ShownDayNumbers().back(), kToday.DayNumber());
    EXPECT_EQ(form.ShownDayNumbers().front(), kToday.DayNumber() - 13);
    EXPECT_EQ(items.back().label, DayMonthText(kToday));
    EXPECT_EQ(items.front().label, DayMonthText(LocalTime{2027, 1, 1, 0, 0}));
    // Completed, then ended early or postponed on them, then the short breaks.
    const struct {
        size_t index;
        int lower, upper, thin;
    } rows[] = {{13, 2, 2, 1}, {9, 1, 0, 0}, {2, 1, 0, 0}, {0, 0, 0, 0}, {12, 0, 0, 0}};
    for (const auto& r : rows) {
        EXPECT_EQ(items[r.index].lower, r.lower) << r.index;
        EXPECT_EQ(items[r.index].upper, r.upper) << r.index;
        EXPECT_EQ(items[r.index].thin, r.thin) << r.index;
    }
    EXPECT_EQ(form.Chart.Legend(),
              (std::vector<std::wstring>{L"Rests completed", L"Ended early or postponed",
                                         L"Short breaks completed"}));
}

TEST_F(StatisticsFormTest, ThePointerOnADayShowsItsFigures) {
    test::WriteFileBytes(record, kRecord);
    Make(true);
    const std::wstring hint = L"Point at a day to see its figures";
    EXPECT_EQ(form.LPointed.Caption(), hint);
    const BarChartLayout layout = form.Chart.Layout();
    const auto moveTo = [&](size_t item) {
        const RECT slot = layout.Slot(item);
        const LPARAM at = MAKELPARAM((slot.left + slot.right) / 2, (slot.top + slot.bottom) / 2);
        SendMessageW(form.Chart.Handle(), WM_MOUSEMOVE, 0, at);
    };
    moveTo(13);
    EXPECT_EQ(form.Chart.Pointed(), 13);
    EXPECT_EQ(form.LPointed.Caption(),
              ShortDateText(kToday) +
                  L": rests 2 of 4, ended early 1, postponed 1, short breaks 1, "
                  L"work " +
                  HoursMinutesText(9600));
    moveTo(9);
    EXPECT_EQ(form.LPointed.Caption(),
              ShortDateText(LocalTime{2027, 1, 10, 0, 0}) +
                  L": rests 1 of 1, ended early 0, postponed 0, short breaks 0, work " +
                  HoursMinutesText(0));
    // Off every day: the hint again.
    SendMessageW(form.Chart.Handle(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(form.Chart.Pointed(), -1);
    EXPECT_EQ(form.LPointed.Caption(), hint);
    form.Close();
}

TEST_F(StatisticsFormTest, ATornLastLineAndANewerTarvelsEventsOpenWithoutError) {
    test::WriteFileBytes(record, std::string(kRecord) +
                                     "2027-01-14T13:00:00+01:00,teleport,5,from a newer Tarvel\r\n"
                                     "2027-01-14T13:30:00+01:00,rest-sta");
    Make();
    EXPECT_EQ(form.Summary().Record().unknownLines, 1);
    EXPECT_EQ(form.Summary().Record().unreadLines, 1);
    // The lines before them count as before.
    EXPECT_EQ(form.LTodayRests.Caption(), L"Rests: 2 of 4");
    EXPECT_EQ(form.Chart.Items().size(), 14u);
    EXPECT_FALSE(form.LRecordProblem.Visible());
}

TEST_F(StatisticsFormTest, AMissingRecordIsAnEmptyOne) {
    // With a record the pointer finds a day; without one there is none to find.
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing" : "present");
        test::TempDir place;
        const std::wstring name = place / L"Tarvel - tester - history.csv";
        if (!missing) test::WriteFileBytes(name, kRecord);
        TStatisticsForm statistics(texts);
        statistics.RecordFileName = name;
        statistics.Today = [] { return kToday; };
        statistics.Create();
        statistics.Show();
        ASSERT_TRUE(test::PumpUntil([&] { return statistics.Visible(); }, 5000));
        EXPECT_EQ(statistics.Chart.Items().empty(), missing);
        EXPECT_EQ(statistics.Chart.EmptyText(), L"No rests recorded yet");
        EXPECT_EQ(statistics.LTodayRests.Caption(), missing ? L"Rests: 0 of 0" : L"Rests: 2 of 4");
        EXPECT_FALSE(statistics.LRecordProblem.Visible());
        const RECT middle = statistics.Chart.Layout().Plot();
        SendMessageW(
            statistics.Chart.Handle(), WM_MOUSEMOVE, 0,
            MAKELPARAM((middle.left + middle.right) / 2, (middle.top + middle.bottom) / 2));
        EXPECT_EQ(statistics.Chart.Pointed() < 0, missing);
        EXPECT_EQ(statistics.LPointed.Caption() == L"Point at a day to see its figures", missing);
        if (missing) {
            EXPECT_FALSE(test::PathExists(name));
            EXPECT_EQ(statistics.LTodayWork.Caption(), L"Work time: " + HoursMinutesText(0));
        }
        statistics.Close();
    }
}

TEST_F(StatisticsFormTest, TheRecordIsReadWhileTarvelHoldsItForWriting) {
    test::WriteFileBytes(record, kRecord);
    // As an append holds it: writing, sharing reading alone.
    UniqueFile writer(CreateFileW(record.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer);
    Make();
    EXPECT_FALSE(form.LRecordProblem.Visible()) << Narrow(form.LRecordProblem.Caption());
    EXPECT_EQ(form.LTodayRests.Caption(), L"Rests: 2 of 4");
}

TEST_F(StatisticsFormTest, WhatKeepsTheRecordFromBeingWrittenOrReadIsShown) {
    const struct {
        const char* name;
        bool unreadable;  // the record's name is a folder
        const wchar_t* problem;
        bool shown;
    } cases[] = {
        {"nothing wrong", false, L"", false},
        {"the main form's text", false, L"The record of rests cannot be written. Access is denied.",
         true},
        {"a record that cannot be read", true, L"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir place;
        const std::wstring name = place / L"Tarvel - tester - history.csv";
        if (c.unreadable)
            test::CreateFolders(name + L"\\");
        else
            test::WriteFileBytes(name, kRecord);
        TStatisticsForm statistics(texts);
        statistics.RecordFileName = name;
        statistics.RecordProblem = c.problem;
        statistics.Today = [] { return kToday; };
        statistics.Create();
        EXPECT_EQ(statistics.LRecordProblem.Visible(), c.shown);
        if (c.unreadable) {
            EXPECT_EQ(statistics.LRecordProblem.Caption().rfind(
                          L"The record of rests could not be read. ", 0),
                      0u)
                << Narrow(statistics.LRecordProblem.Caption());
            EXPECT_EQ(statistics.LTodayRests.Caption(), L"Rests: 0 of 0");
        } else {
            EXPECT_EQ(statistics.LRecordProblem.Caption(), c.problem);
            EXPECT_EQ(statistics.LTodayRests.Caption(), L"Rests: 2 of 4");
        }
    }
}

TEST_F(StatisticsFormTest, ExportWritesEachDayOrSaysWhyItCannot) {
    test::WriteFileBytes(record, kRecord);
    Make();
    const std::wstring out = dir / L"out.csv";
    form.ExportTo(out);
    const std::string csv = test::ReadFileBytes(out);
    EXPECT_EQ(csv, RestSummaryCsv(form.Summary()));
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
              "date,work seconds,rests due,completed,ended early,postponed,away count,away "
              "seconds,held seconds,short breaks completed,short breaks skipped");
    EXPECT_NE(csv.find("\r\n2027-01-14,9600,4,2,1,1,1,600,90,1,1\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n2026-12-31,0,1,1,0,0,0,0,0,0,0\r\n"), std::string::npos) << csv;

    const std::wstring nowhere = dir / L"missing\\out.csv";
    try {
        form.ExportTo(nowhere);
        ADD_FAILURE() << "a file in a missing folder was written";
    } catch (const TarvelError& error) {
        EXPECT_EQ(
            error.Message().rfind(L"The statistics could not be saved to " + nowhere + L". ", 0),
            0u)
            << Narrow(error.Message());
    }
}

// What the save dialog proposed, and the name the "user" types into it.
struct SaveAnswer {
    std::wstring typed;
    bool seen = false;
    std::wstring proposed;
    std::wstring firstType;
} g_save;

void CALLBACK AnswerSave(HWND, UINT, UINT_PTR, DWORD) {
    for (HWND dialog : test::FindTopWindows(L"#32770", L"", GetCurrentProcessId())) {
        if (!IsWindowVisible(dialog) || g_save.seen) continue;
        g_save.seen = true;
        wchar_t text[MAX_PATH] = L"";
        GetDlgItemTextW(dialog, cmb13, text, MAX_PATH);
        if (!text[0]) GetDlgItemTextW(dialog, edt1, text, MAX_PATH);
        g_save.proposed = text;
        HWND types = GetDlgItem(dialog, cmb1);
        SendMessageW(types, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
        g_save.firstType = text;
        SetDlgItemTextW(dialog, cmb13, g_save.typed.c_str());
        SetDlgItemTextW(dialog, edt1, g_save.typed.c_str());
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }
}

TEST_F(StatisticsFormTest, ExportGoesThroughTheSaveDialog) {
    test::WriteFileBytes(record, kRecord);
    Make(true);
    // Typed without its extension: the dialog adds ".csv".
    g_save = SaveAnswer{dir / L"typed"};
    const UINT_PTR timer = SetTimer(nullptr, 0, 200, AnswerSave);
    form.ActionExport.Execute();
    KillTimer(nullptr, timer);
    ASSERT_TRUE(g_save.seen);
    EXPECT_EQ(g_save.proposed, L"Tarvel statistics.csv");
    EXPECT_EQ(g_save.firstType, L"CSV files (*.csv)");
    EXPECT_EQ(test::ReadFileBytes(dir / L"typed.csv"), RestSummaryCsv(form.Summary()));
    form.Close();
}

}  // namespace
