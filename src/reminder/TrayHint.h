// What the tray icon's hint says, without windows: the title, then the time left
// (or what the rest does instead), then the reasons and counts that follow, held
// to what the shell shows.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class TrayHint {
public:
    // NOTIFYICONDATA's szTip holds 128 characters with the terminator.
    static constexpr size_t MaxLength = 127;

    // "Tarvel - 00:12:00  left": the time is never cut.
    static TrayHint TimeLeft(std::wstring title, std::wstring time, std::wstring label);
    // "Tarvel - Have a rest!": what the program does instead of counting.
    static TrayHint State(std::wstring title, std::wstring state);

    // A reason or a count that follows, most important first: when the text is too
    // long the last parts go first, then the end of the label, then the title's.
    TrayHint& Add(std::wstring part);

    // Never longer than MaxLength, never ending inside a surrogate pair.
    std::wstring Text() const;

private:
    TrayHint(std::wstring title, std::wstring time, std::wstring label)
        : title_(std::move(title)), time_(std::move(time)), label_(std::move(label)) {}

    std::wstring title_;
    std::wstring time_;   // kept whole; empty in a state hint
    std::wstring label_;  // the time's label, or the state
    std::vector<std::wstring> parts_;
};
