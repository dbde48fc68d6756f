// What the main form tells the record of rests, without windows: one line per event
// through RestRecord, the rests of the day for the tray hint, and a run of held ticks
// written as one "held" line when it ends. Off (KeepRecord=0) it writes and counts
// nothing. Never throws: the record never stops the cycle.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/RestRecord.h"
#include "reminder/RestCycle.h"

class RestJournal {
public:
    // The local time now as the record writes it ("2027-01-04T10:00:00+01:00").
    using Clock = std::function<std::string()>;

    RestJournal(std::wstring fileName, Clock now);

    const std::wstring& FileName() const { return record_.FileName(); }
    bool On() const { return on_; }
    // The first time it is turned on, days beyond RestRecord::KeptDays go; each time,
    // the day's rests are read back from the record with the next event or question.
    void SetOn(bool on);

    void Note(std::string_view event, std::optional<long long> seconds = {},
              std::wstring_view detail = {});
    // The state of a work tick: a hold that ends (or changes) writes its length.
    void HeldTick(RestCycle::Hold hold);
    // A work period begins: a hold still running ends with it.
    void WorkStarts(int workSeconds);

    struct Rests {
        int started = 0;    // rest-start today
        int completed = 0;  // rest-complete today
    };
    Rests Today();

    // Why lines wait unwritten: the system's error, 0 when none do.
    DWORD Failure() const { return record_.Waiting() ? record_.Failure() : 0; }
    size_t Waiting() const { return record_.Waiting(); }

    // The detail of a "held" line and of an "away" line.
    static const wchar_t* HoldName(RestCycle::Hold hold);
    static const wchar_t* CauseName(RestCycle::AwayCause cause);

private:
    void PruneOnce();
    void ReadToday();
    void EndHold();

    RestRecord record_;
    Clock now_;
    bool on_ = false;
    bool pruned_ = false;
    bool todayRead_ = false;
    std::string day_;  // "2027-01-04", the day the counts are of
    Rests today_;
    RestCycle::Hold held_ = RestCycle::Hold::None;
    long long heldSeconds_ = 0;
};

// "2027-01-04" of a record time "2027-01-04T10:00:00+01:00".
std::string_view RecordDate(std::string_view time);
