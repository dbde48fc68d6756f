#include "foundation/Settings.h"

#include "base/Errors.h"
#include "base/Handles.h"
#include "foundation/Dates.h"
#include "foundation/FileSystem.h"
#include "foundation/IniFile.h"
#include "foundation/Messages.h"
#include "foundation/Paths.h"
#include "foundation/Shell.h"

#include <climits>
#include <cstring>
#include <vector>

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

// What a policy's text must be: a shipped language, a time of day.
bool IsShippedLanguage(const std::wstring& name) {
    for (const std::wstring& language : ListLanguages())
        if (SameText(language, name)) return true;
    return false;
}
bool IsClockTime(const std::wstring& text) { return ParseClockTime(text).has_value(); }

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
     TextSetting{&TTarvelSettings::Language, GetDefaultLanguage, GetDefaultLanguage, false,
                 IsShippedLanguage},
     true},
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
     TextSetting{&TTarvelSettings::WorkStart, DefaultWorkStart, DefaultWorkStart, true,
                 IsClockTime},
     true},
    {L"WorkEnd",
     TextSetting{&TTarvelSettings::WorkEnd, DefaultWorkEnd, DefaultWorkEnd, true, IsClockTime},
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

namespace {
std::optional<PolicyKeys> policyKeysOverride;

UniqueHKey OpenPolicyKey(HKEY root, const std::wstring& path) {
    UniqueHKey key;
    // The 64-bit view: a 32-bit program would else read WOW6432Node's policies.
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.put()) !=
        ERROR_SUCCESS)
        key.release();
    return key;
}

enum class PolicyRead { Missing, Bad, Good };

// A value's raw bytes and type; Missing when the key has no such value.
PolicyRead QueryValue(HKEY key, const wchar_t* name, DWORD& type, std::vector<BYTE>& data) {
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return PolicyRead::Missing;
    if (status != ERROR_SUCCESS) return PolicyRead::Bad;
    // A value changed between the two calls is read again, longer.
    for (int attempt = 0; attempt < 4; ++attempt) {
        data.resize(size);
        status = RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
        if (status == ERROR_SUCCESS) {
            data.resize(size);
            return PolicyRead::Good;
        }
        if (status == ERROR_FILE_NOT_FOUND) return PolicyRead::Missing;
        if (status != ERROR_MORE_DATA) return PolicyRead::Bad;
    }
    return PolicyRead::Bad;
}

std::optional<DWORD> AsDword(DWORD type, const std::vector<BYTE>& data) {
    if (type != REG_DWORD || data.size() != sizeof(DWORD)) return std::nullopt;
    DWORD value = 0;
    std::memcpy(&value, data.data(), sizeof value);
    return value;
}

std::optional<std::wstring> AsText(DWORD type, const std::vector<BYTE>& data) {
    if (type != REG_SZ || data.size() % sizeof(wchar_t) != 0) return std::nullopt;
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.data(), data.size());
    // The stored terminator, if any, and nothing after it.
    if (const size_t end = text.find(L'\0'); end != std::wstring::npos) text.resize(end);
    return text;
}

// The value a row takes from one policy key's value of its name, if it is one the
// row holds.
std::optional<SettingValue> RowValue(const SettingRow& row, DWORD type,
                                     const std::vector<BYTE>& data) {
    return std::visit(Overloaded{
                          [&](const IntegerSetting& v) -> std::optional<SettingValue> {
                              const std::optional<DWORD> value = AsDword(type, data);
                              if (!value || *value > static_cast<DWORD>(INT_MAX))
                                  return std::nullopt;
                              const int number = static_cast<int>(*value);
                              if (v.range && !v.range->Holds(number)) return std::nullopt;
                              return number;
                          },
                          [&](const BoolSetting&) -> std::optional<SettingValue> {
                              const std::optional<DWORD> value = AsDword(type, data);
                              if (!value || *value > 1) return std::nullopt;
                              return *value == 1;
                          },
                          [&](const TextSetting& v) -> std::optional<SettingValue> {
                              std::optional<std::wstring> text = AsText(type, data);
                              if (!text || text->empty() || (v.accepts && !v.accepts(*text)))
                                  return std::nullopt;
                              return std::move(*text);
                          },
                      },
                      row.value);
}

SettingValue CurrentValue(const SettingRow& row, const TTarvelSettings& s) {
    return std::visit([&](const auto& v) -> SettingValue { return s.*v.member; }, row.value);
}

void SetValue(const SettingRow& row, const SettingValue& value, TTarvelSettings& s) {
    std::visit(Overloaded{
                   [&](const IntegerSetting& v) { s.*v.member = std::get<int>(value); },
                   [&](const BoolSetting& v) { s.*v.member = std::get<bool>(value); },
                   [&](const TextSetting& v) { s.*v.member = std::get<std::wstring>(value); },
               },
               row.value);
}

// The value a policy under `key` gives the row; a bad one leaves its line.
std::optional<SettingValue> PolicyValue(HKEY key, const SettingRow& row, const wchar_t* where) {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    const PolicyRead read = QueryValue(key, row.key, type, data);
    if (read == PolicyRead::Missing) return std::nullopt;
    std::optional<SettingValue> value;
    if (read == PolicyRead::Good) value = RowValue(row, type, data);
    if (!value) {
        const std::wstring context = std::wstring(L"ignored ") + where + L" policy " + row.key;
        TraceSystemError(context.c_str(), ERROR_INVALID_DATA);
    }
    return value;
}
}  // namespace

PolicyKeys SystemPolicyKeys() {
    return {HKEY_LOCAL_MACHINE, PolicyKeyPath, HKEY_CURRENT_USER, PolicyKeyPath};
}

void SetPolicyKeys(std::optional<PolicyKeys> keys) { policyKeysOverride = std::move(keys); }

PolicyKeys CurrentPolicyKeys() { return policyKeysOverride.value_or(SystemPolicyKeys()); }

void ApplyPolicyRows(std::span<const SettingRow> rows, const PolicyKeys& keys, TTarvelSettings& s) {
    s.PolicyFixed.clear();
    const UniqueHKey machine = OpenPolicyKey(keys.machineRoot, keys.machinePath);
    const UniqueHKey user = OpenPolicyKey(keys.userRoot, keys.userPath);
    if (!machine && !user) return;
    for (const SettingRow& row : rows) {
        if (!row.policyMayFix) continue;
        // The machine's wins; a bad one of its values leaves the user's in force.
        std::optional<SettingValue> value;
        if (machine) value = PolicyValue(machine.get(), row, L"machine");
        if (!value && user) value = PolicyValue(user.get(), row, L"user");
        if (!value) continue;
        s.PolicyFixed.insert_or_assign(row.key, CurrentValue(row, s));
        SetValue(row, *value, s);
    }
}

void KeepFixedRows(const TTarvelSettings& from, TTarvelSettings& to) {
    for (const SettingRow& row : kTable)
        if (from.Fixed(row.key)) SetValue(row, CurrentValue(row, from), to);
    to.PolicyFixed = from.PolicyFixed;
}

void LoadSettings(TTarvelSettings& s) {
    const IniFile file(GetSettingsFileName());
    s.LastUpdate = file.ReadDateTime(SectionUpdate, L"LastUpdate", 0);
    LoadSettingRows(kTable, file, s);
    ApplyPolicyRows(kTable, CurrentPolicyKeys(), s);
}

void SetDefaultSettings(TTarvelSettings& s) { SetDefaultRows(kTable, s); }

void SaveSettings(const TTarvelSettings& s) {
    const IniFile file(GetSettingsFileName());
    for (const SettingRow& row : kTable) {
        // A fixed key keeps the user's own value for the day its policy goes.
        const auto fixed = s.PolicyFixed.find(row.key);
        const SettingValue value =
            fixed != s.PolicyFixed.end() ? fixed->second : CurrentValue(row, s);
        std::visit(Overloaded{
                       [&](const IntegerSetting&) {
                           file.WriteInteger(SectionSettings, row.key, std::get<int>(value));
                       },
                       [&](const BoolSetting&) {
                           file.WriteBool(SectionSettings, row.key, std::get<bool>(value));
                       },
                       [&](const TextSetting&) {
                           file.WriteString(SectionSettings, row.key,
                                            std::get<std::wstring>(value));
                       },
                   },
                   row.value);
    }
}
