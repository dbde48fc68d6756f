#include "reminder/RestSummary.h"

#include <array>
#include <cstdio>
#include <utility>

namespace {

constexpr long long SecondsPerDay = 24 * 60 * 60;
// The longest work period one may set is a day; twice that with every rest put off
// is more than anyone works unbroken. A longer period means a time the record got
// wrong (a clock set far ahead, a damaged line): its work ends at the cap, so one bad
// line adds at most two days of work and a few days to the summary, not the
// thousands of years to a date that is no date of ours.
constexpr long long MaxWorkSeconds = 2 * SecondsPerDay;

// clang-format off
constexpr std::array<std::pair<std::string_view, RestSummary::Kind>, 14> kNames{{
    {"work-start",     RestSummary::Kind::WorkStart},
    {"warning",        RestSummary::Kind::Warning},
    {"rest-start",     RestSummary::Kind::RestStart},
    {"rest-complete",  RestSummary::Kind::RestComplete},
    {"rest-early",     RestSummary::Kind::RestEarly},
    {"postpone",       RestSummary::Kind::Postpone},
    {"away",           RestSummary::Kind::Away},
    {"held",           RestSummary::Kind::Held},
    {"micro-shown",    RestSummary::Kind::MicroShown},
    {"micro-complete", RestSummary::Kind::MicroComplete},
    {"micro-skip",     RestSummary::Kind::MicroSkip},
    {"pause",          RestSummary::Kind::Pause},
    {"resume",         RestSummary::Kind::Resume},
    {"off-hours",      RestSummary::Kind::OffHours},
}};
// clang-format on

std::optional<int> Digits(std::string_view text, size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "YYYY-MM-DDTHH:MM:SS+hh:mm" exactly, the date one the calendar has.
bool ParseTime(std::string_view text, long long& day, long long& utc, int& offset) {
    if (text.size() != 25 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || (text[19] != '+' && text[19] != '-') ||
        text[22] != ':')
        return false;
    const auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), date = Digits(text, 8, 2);
    const auto hour = Digits(text, 11, 2), minute = Digits(text, 14, 2),
               second = Digits(text, 17, 2);
    const auto offHour = Digits(text, 20, 2), offMinute = Digits(text, 23, 2);
    if (!year || !month || !date || !hour || !minute || !second || !offHour || !offMinute)
        return false;
    if (*month < 1 || *month > 12 || *date < 1 || *date > 31 || *hour > 23 || *minute > 59 ||
        *second > 59 || *offHour > 14 || *offMinute > 59)
        return false;
    const LocalTime local{*year, *month, *date, 0, 0};
    day = local.DayNumber();
    // 31 February carries into March: no such date.
    if (!(LocalTime::FromDayNumber(day, 0) == local)) return false;
    offset = (*offHour * 60 + *offMinute) * 60 * (text[19] == '-' ? -1 : 1);
    utc = day * SecondsPerDay + *hour * 3600LL + *minute * 60LL + *second - offset;
    return true;
}

// The fields of one CSV line; none when a quote is left open or stray.
std::optional<std::vector<std::string>> Fields(std::string_view line) {
    std::vector<std::string> fields(1);
    size_t i = 0;
    bool fieldStart = true;
    while (i < line.size()) {
        const char c = line[i];
        if (fieldStart && c == '"') {
            ++i;
            for (;;) {
                if (i >= line.size()) return std::nullopt;
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        fields.back() += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                fields.back() += line[i++];
            }
            if (i < line.size() && line[i] != ',') return std::nullopt;
            fieldStart = false;
            continue;
        }
        if (c == ',') {
            fields.emplace_back();
            fieldStart = true;
        } else if (c == '"') {
            return std::nullopt;
        } else {
            fields.back() += c;
            fieldStart = false;
        }
        ++i;
    }
    return fields;
}

std::optional<RestSummary::Event> ParseLine(std::string_view line) {
    const auto fields = Fields(line);
    if (!fields || fields->size() != 4) return std::nullopt;
    RestSummary::Event event;
    if (!ParseTime((*fields)[0], event.day, event.utc, event.offset)) return std::nullopt;
    const std::string& name = (*fields)[1];
    if (name.empty()) return std::nullopt;
    for (const auto& [text, kind] : kNames)
        if (name == text) event.kind = kind;
    const std::string& seconds = (*fields)[2];
    if (!seconds.empty()) {
        // Ten digits are three centuries of seconds; more is no length of ours.
        if (seconds.size() > 10) return std::nullopt;
        long long value = 0;
        for (const char c : seconds) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        event.seconds = value;
    }
    event.detail = (*fields)[3];
    return event;
}

bool EndsWork(RestSummary::Kind kind) {
    using K = RestSummary::Kind;
    return kind == K::RestStart || kind == K::Pause || kind == K::Away || kind == K::OffHours;
}

}  // namespace

RestSummary::Totals& RestSummary::Totals::operator+=(const Totals& other) {
    workSeconds += other.workSeconds;
    restsDue += other.restsDue;
    restsCompleted += other.restsCompleted;
    restsEndedEarly += other.restsEndedEarly;
    postponed += other.postponed;
    awayCount += other.awayCount;
    awaySeconds += other.awaySeconds;
    heldSeconds += other.heldSeconds;
    microCompleted += other.microCompleted;
    microSkipped += other.microSkipped;
    return *this;
}

RestSummary::Parsed RestSummary::Parse(std::string_view text) {
    Parsed parsed;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            ++parsed.unreadLines;  // torn: its newline never came
            break;
        }
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line == "time,event,seconds,detail") continue;
        if (auto event = ParseLine(line)) {
            if (event->kind == Kind::Unknown) ++parsed.unknownLines;
            parsed.events.push_back(std::move(*event));
        } else {
            ++parsed.unreadLines;
        }
    }
    return parsed;
}

// Work is the time from a work-start to the first later rest-start, pause, away or
// off-hours. A work-start that finds work still open (Tarvel ended without a word)
// closes it at the event written last before it, and work open at the record's end
// closes at its last event: past the last sign of life nothing is known. A period is
// cut at each local midnight (by the offset of its start), each part counted on its
// own date. Times run in UTC, so an offset change mid-period counts the real length.
// A period counts at most MaxWorkSeconds.
RestSummary::RestSummary(std::string_view text) : parsed_(Parse(text)) {
    const Event* open = nullptr;
    auto closeWork = [&](long long endUtc) {
        if (!open) return;
        long long from = open->utc;
        if (endUtc - from > MaxWorkSeconds) endUtc = from + MaxWorkSeconds;
        for (long long day = open->day; from < endUtc; ++day) {
            const long long midnight = (day + 1) * SecondsPerDay - open->offset;
            const long long partEnd = endUtc < midnight ? endUtc : midnight;
            days_[day].workSeconds += partEnd - from;
            from = partEnd;
        }
        open = nullptr;
    };
    long long lastUtc = 0;
    for (const Event& event : parsed_.events) {
        Totals& day = days_[event.day];
        switch (event.kind) {
            case Kind::WorkStart:
                closeWork(lastUtc);
                open = &event;
                break;
            case Kind::RestStart: ++day.restsDue; break;
            case Kind::RestComplete: ++day.restsCompleted; break;
            case Kind::RestEarly: ++day.restsEndedEarly; break;
            case Kind::Postpone: ++day.postponed; break;
            case Kind::Away:
                ++day.awayCount;
                day.awaySeconds += event.seconds.value_or(0);
                break;
            case Kind::Held: day.heldSeconds += event.seconds.value_or(0); break;
            case Kind::MicroComplete: ++day.microCompleted; break;
            case Kind::MicroSkip: ++day.microSkipped; break;
            default: break;
        }
        if (EndsWork(event.kind)) closeWork(event.utc);
        lastUtc = event.utc;
    }
    closeWork(lastUtc);
}

RestSummary::Totals RestSummary::Span(long long firstDay, long long lastDay) const {
    Totals totals;
    for (auto it = days_.lower_bound(firstDay); it != days_.end() && it->first <= lastDay; ++it)
        totals += it->second;
    return totals;
}

RestSummary::Totals RestSummary::Day(const LocalTime& date) const {
    return Span(date.DayNumber(), date.DayNumber());
}

RestSummary::Totals RestSummary::Week(const LocalTime& lastDay) const {
    return Span(lastDay.DayNumber() - 6, lastDay.DayNumber());
}

RestSummary::Totals RestSummary::Month(const LocalTime& date) const {
    const LocalTime first{date.year, date.month, 1, 0, 0};
    const LocalTime next = date.month == 12 ? LocalTime{date.year + 1, 1, 1, 0, 0}
                                            : LocalTime{date.year, date.month + 1, 1, 0, 0};
    return Span(first.DayNumber(), next.DayNumber() - 1);
}

std::string RestSummaryCsv(const RestSummary& summary) {
    std::string text =
        "date,work seconds,rests due,completed,ended early,postponed,away count,away seconds,"
        "held seconds,short breaks completed,short breaks skipped\r\n";
    for (const auto& [dayNumber, t] : summary.Days()) {
        const LocalTime date = LocalTime::FromDayNumber(dayNumber, 0);
        char iso[16];
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", date.year, date.month, date.day);
        text += iso;
        for (const long long value :
             {t.workSeconds, static_cast<long long>(t.restsDue),
              static_cast<long long>(t.restsCompleted), static_cast<long long>(t.restsEndedEarly),
              static_cast<long long>(t.postponed), static_cast<long long>(t.awayCount),
              t.awaySeconds, t.heldSeconds, static_cast<long long>(t.microCompleted),
              static_cast<long long>(t.microSkipped)})
            text += "," + std::to_string(value);
        text += "\r\n";
    }
    return text;
}
