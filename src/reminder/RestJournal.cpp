#include "reminder/RestJournal.h"

#include <cstdio>

#include "base/Errors.h"
#include "reminder/WorkingHours.h"

std::string_view RecordDate(std::string_view time) {
    if (time.size() < 10 || time[4] != '-' || time[7] != '-') return {};
    return time.substr(0, 10);
}

RestJournal::RestJournal(std::wstring fileName, Clock now)
    : record_(std::move(fileName)), now_(std::move(now)) {}

void RestJournal::SetOn(bool on) {
    if (on == on_) return;
    on_ = on;
    held_ = RestCycle::Hold::None;
    heldSeconds_ = 0;
    todayRead_ = false;
    if (on_) PruneOnce();
}

void RestJournal::PruneOnce() {
    if (pruned_) return;
    pruned_ = true;
    try {
        const std::string today(RecordDate(now_()));
        int year = 0, month = 0, day = 0;
        if (std::sscanf(today.c_str(), "%4d-%2d-%2d", &year, &month, &day) == 3) {
            const LocalTime first =
                LocalTime{year, month, day, 0, 0}.DaysLater(-RestRecord::KeptDays);
            char date[16];
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", first.year, first.month, first.day);
            RestRecord::DropBefore(record_.FileName(), date);
        }
    } catch (...) {
        TraceSwallowedError(L"rest record: opening");
    }
}

void RestJournal::ReadToday() {
    today_ = {};
    todayRead_ = true;
    try {
        day_ = std::string(RecordDate(now_()));
        const std::optional<std::string> text = RestRecord::Read(record_.FileName());
        if (!text || day_.empty()) return;
        // Only today's lines count: a scan, no summary of the whole record.
        size_t at = 0;
        while (at < text->size()) {
            const size_t end = text->find('\n', at);
            if (end == std::string::npos) break;  // torn: the writer's next line closes it
            const std::string_view line(text->data() + at, end - at);
            at = end + 1;
            if (line.substr(0, 10) != day_) continue;
            const size_t comma = line.find(',');
            if (comma == std::string_view::npos) continue;
            const std::string_view rest = line.substr(comma + 1);
            if (rest.starts_with("rest-start,")) ++today_.started;
            if (rest.starts_with("rest-complete,")) ++today_.completed;
        }
    } catch (...) {
        TraceSwallowedError(L"rest record: reading today");
    }
}

void RestJournal::Note(std::string_view event, std::optional<long long> seconds,
                       std::wstring_view detail) {
    if (!on_) return;
    try {
        const std::string time = now_();
        const std::string_view date = RecordDate(time);
        // Read before the line goes out, so that it is not counted twice.
        if (!todayRead_) ReadToday();
        if (date != day_) {
            day_ = std::string(date);
            today_ = {};
        }
        if (event == "rest-start") ++today_.started;
        if (event == "rest-complete") ++today_.completed;
        record_.Append(RestRecord::Line(time, event, seconds, detail));
    } catch (...) {
        TraceSwallowedError(L"rest record");
    }
}

const wchar_t* RestJournal::HoldName(RestCycle::Hold hold) {
    return hold == RestCycle::Hold::Call ? L"meeting" : L"presentation";
}

const wchar_t* RestJournal::CauseName(RestCycle::AwayCause cause) {
    switch (cause) {
        case RestCycle::AwayCause::Lock: return L"lock";
        case RestCycle::AwayCause::Sleep: return L"sleep";
        default: return L"idle";
    }
}

void RestJournal::EndHold() {
    if (held_ != RestCycle::Hold::None && heldSeconds_ > 0)
        Note("held", heldSeconds_, HoldName(held_));
    held_ = RestCycle::Hold::None;
    heldSeconds_ = 0;
}

void RestJournal::HeldTick(RestCycle::Hold hold) {
    if (!on_) return;
    if (hold != held_) EndHold();
    held_ = hold;
    if (hold != RestCycle::Hold::None) ++heldSeconds_;
}

void RestJournal::WorkStarts(int workSeconds) {
    if (!on_) return;
    EndHold();
    Note("work-start", workSeconds);
}

RestJournal::Rests RestJournal::Today() {
    if (!on_) return {};
    try {
        if (!todayRead_) ReadToday();
        if (RecordDate(now_()) != day_) return {};
    } catch (...) {
        return {};
    }
    return today_;
}
