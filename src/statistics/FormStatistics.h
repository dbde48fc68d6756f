// The Statistics window: today's figures from the record of rests, a chart of the
// last 14 days (the day under the pointer in figures below it), the totals of the
// last seven days and of this month, and the per-day sums exported as CSV.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Messages.h"
#include "reminder/RestSummary.h"
#include "reminder/WorkingHours.h"
#include "ui/Action.h"
#include "ui/BarChart.h"
#include "ui/Controls.h"

class TStatisticsForm : public Form {
public:
    static constexpr int ShownDays = 14;

    // Shown in the program's language in use.
    explicit TStatisticsForm(const Texts& texts);

    // One component a line, as in the component table.
    // clang-format off
    Label LToday{this, L"LToday", {.left = 12, .top = 8, .text = L"Today", .font = {.bold = true}}};
    Label LTodayRests{this, L"LTodayRests", {.left = 12, .top = 26}};
    Label LTodayEndedEarly{this, L"LTodayEndedEarly", {.left = 12, .top = 43}};
    Label LTodayPostponed{this, L"LTodayPostponed", {.left = 12, .top = 60}};
    Label LTodayAway{this, L"LTodayAway", {.left = 12, .top = 77}};
    Label LTodayHeld{this, L"LTodayHeld", {.left = 12, .top = 94}};
    Label LTodayShortBreaks{this, L"LTodayShortBreaks", {.left = 12, .top = 111}};
    Label LTodayWork{this, L"LTodayWork", {.left = 12, .top = 128}};
    BarChart Chart{this, L"Chart", {.left = 12, .top = 150, .width = 536, .height = 150}};
    Label LPointed{this, L"LPointed",
                   {.left = 12, .top = 306, .width = 536, .height = 32,
                    .flags = Flag::FixedSize | Flag::WordWrap}};
    Label LWeek{this, L"LWeek", {.left = 12, .top = 342}};
    Label LMonth{this, L"LMonth", {.left = 12, .top = 359}};
    Label LRecordProblem{this, L"LRecordProblem",
                         {.left = 12, .top = 380, .width = 536, .height = 32,
                          .flags = Flag::Hidden | Flag::FixedSize | Flag::WordWrap,
                          .font = {.color = clr::Red}}};
    Button BExport{this, L"BExport", {.left = 12, .top = 418, .width = 90, .height = 25},
                   &ActionExport};
    Button BClose{this, L"BClose",
                  {.left = 458, .top = 418, .width = 90, .height = 25,
                   .flags = Flag::Default | Flag::Cancel},
                  &ActionClose};
    Action ActionExport{this, L"ActionExport", L"Export...", [this] { ActionExportExecute(); }};
    Action ActionClose{this, L"ActionClose", L"Close", [this] { ActionCloseExecute(); }};
    SaveDialog ExportDialog{this, L"ExportDialog"};
    // clang-format on

    // Set before the form is shown: the record to read, and why it cannot be
    // written (shown when not empty).
    std::wstring RecordFileName;
    std::wstring RecordProblem;
    // The day counted as today; tests stand in for the system's clock.
    std::function<LocalTime()> Today;

    void FormCreate() override;
    void ActionExportExecute();
    void ActionCloseExecute();
    void ChartPoint(int item);
    // Writes the per-day sums to the file; raises the error the user sees.
    void ExportTo(const std::wstring& fileName) const;

    const RestSummary& Summary() const { return *summary_; }
    // The days of the chart, oldest first, by LocalTime::DayNumber.
    const std::vector<long long>& ShownDayNumbers() const { return shownDays_; }

private:
    void ReadRecord();
    void Fill();
    std::wstring DayFigures(long long dayNumber) const;

    const Texts& texts_;
    std::optional<RestSummary> summary_;
    std::wstring readProblem_;
    std::vector<long long> shownDays_;
};

// Makes the dialog for the record given, shows it modally and frees it.
void ShowStatisticsForm(const Texts& texts, const std::wstring& recordFileName,
                        const std::wstring& recordProblem);
