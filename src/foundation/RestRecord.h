// The record of what the reminder did: a line per event, appended as it happens to a
// UTF-8 CSV file beside the settings file ("Tarvel - <user> - history.csv") that a
// spreadsheet or a script may read while Tarvel writes it. Writing it never stops the
// cycle: a line that cannot be written waits in memory for the next write that can.
#pragma once

#include <windows.h>

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

class RestRecord {
public:
    static constexpr std::string_view Header = "time,event,seconds,detail\r\n";
    // Lines kept in memory while the file cannot be written; the oldest go first.
    static constexpr size_t MaxWaiting = 1000;
    // Days of the record kept: older lines are dropped when Tarvel starts.
    static constexpr int KeptDays = 400;

    explicit RestRecord(std::wstring fileName) : fileName_(std::move(fileName)) {}
    const std::wstring& FileName() const { return fileName_; }

    // Appends a line (CRLF added) after those still waiting, all in one write, with the
    // header first in a new or empty file and a line break first after a line cut off
    // (a crash, a power cut). The file is opened for each write, shared for reading,
    // so nothing holds it between events. True when everything went out. Never throws.
    bool Append(std::string line) noexcept;
    size_t Waiting() const { return waiting_.size(); }
    // Lines dropped because too many waited.
    size_t Dropped() const { return dropped_; }
    // The system's error of the last write that failed; 0 once one went out.
    DWORD Failure() const { return failure_; }

    // The whole record, shared so that Tarvel goes on appending meanwhile; a missing
    // record reads as empty, one that cannot be read (or is beyond 256 MB) as none,
    // with the system's error in *error when asked. Throws only for memory.
    static std::optional<std::string> Read(const std::wstring& fileName, DWORD* error = nullptr);
    // One line of the record: time, event, seconds (empty when none) and detail, the
    // detail quoted (its quotes doubled) when it holds a comma, a quote or a line break.
    static std::string Line(std::string_view time, std::string_view event,
                            std::optional<long long> seconds, std::wstring_view detail);
    // Drops the lines dated before firstKeptDate ("2026-01-01", the local date each
    // line begins with), and a torn last line, by writing what stays to a temporary
    // file renamed over the record: a crash leaves the old record or the new, never
    // half of one. True when the record holds nothing older (also when there was
    // nothing to drop, or no record). Never throws.
    static bool DropBefore(const std::wstring& fileName, std::string_view firstKeptDate) noexcept;

private:
    bool Write(const std::string& lines) noexcept;

    std::wstring fileName_;
    std::deque<std::string> waiting_;
    size_t dropped_ = 0;
    DWORD failure_ = 0;
};

// "2027-01-04T10:00:00+01:00": a local wall time and its offset from UTC in minutes.
std::string IsoLocalTime(const SYSTEMTIME& local, int utcOffsetMinutes);
// The same for now, by the system's clock and zone.
std::string IsoLocalTimeNow();
// The record beside a settings file: "Tarvel - <user>.ini" -> "Tarvel - <user> - history.csv".
std::wstring RecordFileNameFor(const std::wstring& settingsFileName);
