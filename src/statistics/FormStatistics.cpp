#include "statistics/FormStatistics.h"

#include <windows.h>

#include <limits>

#include "base/Errors.h"
#include "base/Handles.h"
#include "foundation/LanguageFile.h"
#include "foundation/RestRecord.h"
#include "reminder/Pause.h"
#include "reminder/TrayTexts.h"
#include "statistics/StatisticsTexts.h"
#include "ui/Localize.h"

namespace {

std::wstring Count(long long n) { return std::to_wstring(n); }

}  // namespace

TStatisticsForm::TStatisticsForm(const Texts& texts)
    : Form(L"StatisticsForm", FormDesc{.caption = L"Statistics",
                                       .clientWidth = 560,
                                       .clientHeight = 452,
                                       .font = {.name = L"Microsoft Sans Serif", .height = -12},
                                       .border = FormBorder::Single,
                                       .borderIcons = BorderIcon::SystemMenu,
                                       .position = FormPosition::ScreenCenter}),
      texts_(texts) {
    Chart.OnPoint = [this](int item) { ChartPoint(item); };
}

void TStatisticsForm::FormCreate() {
    ApplyLanguage(*this, LanguageFile(texts_.Language()));
    ReadRecord();
    Fill();
}

void TStatisticsForm::ReadRecord() {
    // Read shared: Tarvel appends while the window is open.
    DWORD error = ERROR_SUCCESS;
    const std::optional<std::string> text =
        RecordFileName.empty() ? std::string() : RestRecord::Read(RecordFileName, &error);
    readProblem_ = text ? L"" : SystemErrorMessage(texts_.Msg().StatReadFailed, error);
    // A torn last line and events of a newer Tarvel are the summary's to pass over.
    summary_.emplace(text ? std::string_view(*text) : std::string_view());
}

void TStatisticsForm::Fill() {
    const MessageTable& m = texts_.Msg();
    const LocalTime today = Today ? Today() : SystemLocalNow();
    const RestSummary::Totals t = summary_->Day(today);
    LTodayRests.SetCaption(FillPlaces(m.StatRests, {Count(t.restsCompleted), Count(t.restsDue)}));
    LTodayEndedEarly.SetCaption(FillPlaces(m.StatEndedEarly, {Count(t.restsEndedEarly)}));
    LTodayPostponed.SetCaption(FillPlaces(m.StatPostponed, {Count(t.postponed)}));
    LTodayAway.SetCaption(
        FillPlaces(m.StatAway, {Count(t.awayCount), HoursMinutesText(t.awaySeconds)}));
    LTodayHeld.SetCaption(FillPlaces(m.StatHeld, {HoursMinutesText(t.heldSeconds)}));
    LTodayShortBreaks.SetCaption(
        FillPlaces(m.StatShortBreaks, {Count(t.microCompleted), Count(t.microSkipped)}));
    LTodayWork.SetCaption(FillPlaces(m.StatWork, {HoursMinutesText(t.workSeconds)}));

    const auto totals = [](const std::wstring& text, const RestSummary::Totals& sum) {
        return FillPlaces(text, {Count(sum.restsCompleted), Count(sum.restsDue),
                                 Count(sum.microCompleted), HoursMinutesText(sum.workSeconds)});
    };
    LWeek.SetCaption(totals(m.StatWeek, summary_->Week(today)));
    LMonth.SetCaption(totals(m.StatMonth, summary_->Month(today)));

    shownDays_.clear();
    std::vector<BarChartItem> items;
    const long long last = today.DayNumber();
    for (long long day = last - (ShownDays - 1); day <= last; ++day) {
        shownDays_.push_back(day);
        const auto found = summary_->Days().find(day);
        const RestSummary::Totals sum =
            found == summary_->Days().end() ? RestSummary::Totals{} : found->second;
        items.push_back({DayMonthText(LocalTime::FromDayNumber(day, 0)), sum.restsCompleted,
                         sum.restsEndedEarly + sum.postponed, sum.microCompleted});
    }
    Chart.SetLegend(m.StatCompleted, m.StatCutShort, m.StatShortBreaksDone);
    Chart.SetEmptyText(m.StatNoRests);
    // A record without a single day shows the text in place of empty bars.
    Chart.SetItems(summary_->Days().empty() ? std::vector<BarChartItem>{} : std::move(items));
    LPointed.SetCaption(m.StatPointHint);

    std::wstring problem = RecordProblem;
    if (!readProblem_.empty()) problem += (problem.empty() ? L"" : L"\r\n") + readProblem_;
    LRecordProblem.SetCaption(problem);
    LRecordProblem.SetVisible(!problem.empty());
}

std::wstring TStatisticsForm::DayFigures(long long dayNumber) const {
    const auto found = summary_->Days().find(dayNumber);
    const RestSummary::Totals t =
        found == summary_->Days().end() ? RestSummary::Totals{} : found->second;
    return FillPlaces(
        texts_.Msg().StatDay,
        {ShortDateText(LocalTime::FromDayNumber(dayNumber, 0)), Count(t.restsCompleted),
         Count(t.restsDue), Count(t.restsEndedEarly), Count(t.postponed), Count(t.microCompleted),
         HoursMinutesText(t.workSeconds)});
}

void TStatisticsForm::ChartPoint(int item) {
    if (item < 0 || item >= static_cast<int>(shownDays_.size()) || Chart.Items().empty()) {
        LPointed.SetCaption(texts_.Msg().StatPointHint);
        return;
    }
    LPointed.SetCaption(DayFigures(shownDays_[static_cast<size_t>(item)]));
}

void TStatisticsForm::ActionExportExecute() {
    ExportDialog.SetFilter(texts_.Msg().StatCsvFiles + L"|*.csv");
    ExportDialog.SetFilterIndex(1);
    ExportDialog.SetDefaultExtension(L"csv");
    // The name proposed the first time; after that the path chosen last.
    if (ExportDialog.FileName().empty()) ExportDialog.SetFileName(texts_.Msg().StatExportName);
    if (!ExportDialog.Execute()) return;
    ExportTo(ExportDialog.FileName());
}

void TStatisticsForm::ExportTo(const std::wstring& fileName) const {
    const std::string text = RestSummaryCsv(*summary_);
    const std::wstring context = FillPlaces(texts_.Msg().StatExportFailed, {fileName});
    UniqueFile file(CreateFileW(fileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    ThrowLastErrorIf(!file, context);
    // A day is a line of some 60 bytes: a record of 400 days is far from 4 GB.
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ThrowLastErrorIf(!ok, context);
    if (written != text.size()) ThrowIfWin32Error(ERROR_WRITE_FAULT, context);
}

void TStatisticsForm::ActionCloseExecute() { Close(); }

void ShowStatisticsForm(const Texts& texts, const std::wstring& recordFileName,
                        const std::wstring& recordProblem) {
    TStatisticsForm dialog(texts);
    dialog.RecordFileName = recordFileName;
    dialog.RecordProblem = recordProblem;
    dialog.ShowModal();
}
