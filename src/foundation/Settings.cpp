#include "foundation/Settings.h"

#include "foundation/IniFile.h"
#include "foundation/Messages.h"
#include "foundation/Paths.h"
#include "foundation/Shell.h"

namespace {
ScreenSaverLookup screenSaverLookup = nullptr;

// The system's screen saver goes through the shell (and with it OLE): asked only
// when the settings hold none.
std::wstring SystemScreenSaver() {
    return screenSaverLookup ? screenSaverLookup() : GetCurrentScreenSaver();
}
}  // namespace

void SetScreenSaverLookup(ScreenSaverLookup lookup) { screenSaverLookup = lookup; }

namespace {
std::wstring DefaultMusic() { return L"Canon in D.mid"; }
std::wstring DefaultWorkStart() { return L"08:00"; }
std::wstring DefaultWorkEnd() { return L"18:00"; }

// The options dialog's spin edits.
constexpr SettingRange kMinutes{1, 1440};

// The keys of the first version have both defaults alike; a key added later
// gives the value that keeps an upgraded user's behaviour as "before".
const SettingRow kTable[] = {
    {L"AlertMethod",
     IntegerSetting{&TTarvelSettings::AlertMethod, AlertMethods::ScreenSaver,
                    AlertMethods::ScreenSaver,
                    SettingRange{AlertMethods::MonitorOff, AlertMethods::ScreenSaver}},
     true},
    {L"AutoRun", BoolSetting{&TTarvelSettings::AutoRun, true, true}, true},
    {L"AutoUpdate", BoolSetting{&TTarvelSettings::AutoUpdate, true, true}, true},
    {L"CanInterrupt", BoolSetting{&TTarvelSettings::CanInterrupt, true, true}, true},
    {L"Language",
     TextSetting{&TTarvelSettings::Language, GetDefaultLanguage, GetDefaultLanguage, false}, true},
    // The music and the screen saver name files of the user's own machine.
    {L"MusicFile", TextSetting{&TTarvelSettings::MusicFile, DefaultMusic, DefaultMusic, false},
     false},
    {L"PlayMethod",
     IntegerSetting{&TTarvelSettings::PlayMethod, PlayMethods::Random, PlayMethods::Random,
                    SettingRange{PlayMethods::Selected, PlayMethods::Random}},
     false},
    {L"RestPeriod", IntegerSetting{&TTarvelSettings::RestPeriod, 10, 10, kMinutes}, true},
    {L"ScreenSaver",
     TextSetting{&TTarvelSettings::ScreenSaver, SystemScreenSaver, SystemScreenSaver, true}, false},
    {L"SSMethod",
     IntegerSetting{&TTarvelSettings::SSMethod, SSMethods::Selected, SSMethods::Selected,
                    SettingRange{SSMethods::Selected, SSMethods::Random}},
     false},
    {L"WorkPeriod", IntegerSetting{&TTarvelSettings::WorkPeriod, 50, 50, kMinutes}, true},
    {L"AwayCountsAsRest", BoolSetting{&TTarvelSettings::AwayCountsAsRest, true, true}, true},
    {L"HoldForPresentations", BoolSetting{&TTarvelSettings::HoldForPresentations, true, true},
     true},
    // Short breaks come with a new installation; an upgraded user keeps the rests alone.
    {L"MicroBreaks", BoolSetting{&TTarvelSettings::MicroBreaks, true, false}, true},
    {L"MicroInterval", IntegerSetting{&TTarvelSettings::MicroInterval, 20, 20, kMinutes}, true},
    {L"MicroLength", IntegerSetting{&TTarvelSettings::MicroLength, 20, 20, SettingRange{5, 600}},
     true},
    {L"MicroSound", BoolSetting{&TTarvelSettings::MicroSound, false, false}, true},
    // Nobody wants the monitor switched off in a call: an upgrade gets it too.
    {L"HoldForMeetings", BoolSetting{&TTarvelSettings::HoldForMeetings, true, true}, true},
    // Working hours are the user's to set; off, every hour is one.
    {L"WorkHours", BoolSetting{&TTarvelSettings::WorkHours, false, false}, true},
    {L"WorkDays", IntegerSetting{&TTarvelSettings::WorkDays, 31, 31, SettingRange{1, 127}}, true},
    {L"WorkStart",
     TextSetting{&TTarvelSettings::WorkStart, DefaultWorkStart, DefaultWorkStart, true}, true},
    {L"WorkEnd", TextSetting{&TTarvelSettings::WorkEnd, DefaultWorkEnd, DefaultWorkEnd, true},
     true},
    // The record of rests is the user's own, beside the settings; kept unless turned off.
    {L"KeepRecord", BoolSetting{&TTarvelSettings::KeepRecord, true, true}, true},
};

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// Every row's default of one kind: fresh (a new installation) or before.
void SetRowDefaults(std::span<const SettingRow> rows, TTarvelSettings& s, bool fresh) {
    for (const SettingRow& row : rows)
        std::visit(Overloaded{
                       [&](const IntegerSetting& v) { s.*v.member = fresh ? v.fresh : v.before; },
                       [&](const BoolSetting& v) { s.*v.member = fresh ? v.fresh : v.before; },
                       [&](const TextSetting& v) { s.*v.member = (fresh ? v.fresh : v.before)(); },
                   },
                   row.value);
}
}  // namespace

std::span<const SettingRow> SettingsTable() { return kTable; }

void SetDefaultRows(std::span<const SettingRow> rows, TTarvelSettings& s) {
    SetRowDefaults(rows, s, true);
}

void LoadSettingRows(std::span<const SettingRow> rows, const IniFile& file, TTarvelSettings& s) {
    if (file.ReadSectionKeys(SectionSettings).empty()) {
        SetRowDefaults(rows, s, true);
        return;
    }
    // Each default is made only when a value needs it: the screen saver's asks the shell.
    for (const SettingRow& row : rows)
        std::visit(Overloaded{
                       [&](const IntegerSetting& v) {
                           s.*v.member = file.ReadInteger(SectionSettings, row.key, v.before);
                       },
                       [&](const BoolSetting& v) {
                           s.*v.member = file.ReadBool(SectionSettings, row.key, v.before);
                       },
                       [&](const TextSetting& v) {
                           std::wstring value = file.ReadString(SectionSettings, row.key, L"");
                           const bool takesDefault =
                               value.empty() &&
                               (v.emptyTakesDefault || !file.KeyExists(SectionSettings, row.key));
                           s.*v.member = takesDefault ? v.before() : std::move(value);
                       },
                   },
                   row.value);
}

void LoadSettings(TTarvelSettings& s) {
    const IniFile file(GetSettingsFileName());
    s.LastUpdate = file.ReadDateTime(SectionUpdate, L"LastUpdate", 0);
    LoadSettingRows(kTable, file, s);
}

void SetDefaultSettings(TTarvelSettings& s) { SetDefaultRows(kTable, s); }

void SaveSettings(const TTarvelSettings& s) {
    const IniFile file(GetSettingsFileName());
    for (const SettingRow& row : kTable)
        std::visit(Overloaded{
                       [&](const IntegerSetting& v) {
                           file.WriteInteger(SectionSettings, row.key, s.*v.member);
                       },
                       [&](const BoolSetting& v) {
                           file.WriteBool(SectionSettings, row.key, s.*v.member);
                       },
                       [&](const TextSetting& v) {
                           file.WriteString(SectionSettings, row.key, s.*v.member);
                       },
                   },
                   row.value);
}
