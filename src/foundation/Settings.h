// The persisted settings of the main program: the record and the one table of
// its keys that load, defaults and save all walk.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>

// Values of AlertMethod; any other value alerts with nothing.
namespace AlertMethods {
enum : int { MonitorOff = 0, Music = 1, MusicAndMonitorOff = 2, ScreenSaver = 3 };
}
// Values of PlayMethod and SSMethod; any value but Random means the selected one.
namespace PlayMethods {
enum : int { Selected = 0, Random = 1 };
}
namespace SSMethods {
enum : int { Selected = 0, Random = 1 };
}

// One key's value as a row holds it.
using SettingValue = std::variant<int, bool, std::wstring>;

struct TTarvelSettings {
    int AlertMethod = 0;
    bool AutoRun = false;
    bool AutoUpdate = false;
    bool CanInterrupt = false;
    std::wstring Language;
    std::wstring MusicFile;
    int PlayMethod = 0;
    int RestPeriod = 0;
    std::wstring ScreenSaver;
    int SSMethod = 0;
    int WorkPeriod = 0;
    bool AwayCountsAsRest = false;      // time away as long as the rest counts as one
    bool HoldForPresentations = false;  // presentations and full-screen programs hold the alert
    bool MicroBreaks = false;           // short looks into the distance between the rests
    int MicroInterval = 0;              // minutes of work before a short break
    int MicroLength = 0;                // its seconds
    bool MicroSound = false;            // a sound when one is over
    bool HoldForMeetings = false;       // a program using the camera or microphone holds the alert
    bool WorkHours = false;             // count and alert only within the working hours
    int WorkDays = 0;                   // their days: Monday 1, Tuesday 2, ... Sunday 64
    std::wstring WorkStart;             // "HH:MM" local time
    std::wstring WorkEnd;               // "HH:MM"; before the start: past midnight
    bool KeepRecord = false;            // each rest's events appended to the record file
    double LastUpdate = 0;              // days since 30 December 1899
    // The keys an administrator's policy fixed at the last load, each with the user's
    // own value, which a save writes in place of the policy's: it returns with the
    // policy's end.
    std::map<std::wstring, SettingValue> PolicyFixed;

    bool Fixed(const wchar_t* key) const { return PolicyFixed.contains(key); }

    bool operator==(const TTarvelSettings&) const = default;
};

// The settings file's sections: the table's keys, and the Updater's date of the
// last check (LastUpdate, which the Updater writes itself).
inline constexpr wchar_t SectionSettings[] = L"Settings";
inline constexpr wchar_t SectionUpdate[] = L"Update";

// Fill or write the record only: neither switches the language in use (Texts::Switch).
// A policy then overrides each key it fixes (ApplyPolicyRows).
// A file whose [Settings] section holds no key is a new installation's (the Updater
// may have written its own sections already): every value takes its new default.
// Otherwise a missing or unreadable value takes the default for a file written
// before its key existed. A value outside its range is passed on as it is: the
// consumers clamp (the options dialog to the range, the cycle to a day).
void LoadSettings(TTarvelSettings& settings);
// The new installation's defaults (the options dialog's Default button).
void SetDefaultSettings(TTarvelSettings& settings);
// A failed write throws TarvelError; the keys before it stay written. A key a policy
// fixed gets the user's own value.
void SaveSettings(const TTarvelSettings& settings);
// Tests replace (and count) the lookup of the system's screen saver that fills an
// empty or missing value; nullptr restores GetCurrentScreenSaver.
using ScreenSaverLookup = std::wstring (*)();
void SetScreenSaverLookup(ScreenSaverLookup lookup);

// ---- The table ---------------------------------------------------------------------
// One row per key of [Settings], in the file's order. A row's kind is its type;
// "fresh" is the default of a new installation, "before" that of a file written
// before the key existed.
struct SettingRange {
    int min;
    int max;
    bool Holds(int value) const { return value >= min && value <= max; }
};
struct IntegerSetting {
    int TTarvelSettings::*member;
    int fresh;
    int before;
    std::optional<SettingRange> range;
};
struct BoolSetting {
    bool TTarvelSettings::*member;
    bool fresh;
    bool before;
};
struct TextSetting {
    std::wstring TTarvelSettings::*member;
    // Functions: the language and the screen saver come from the system.
    std::wstring (*fresh)();
    std::wstring (*before)();
    // An empty value takes the default too, not only a missing one.
    bool emptyTakesDefault;
    // What a policy may give; nullptr takes any text.
    bool (*accepts)(const std::wstring&) = nullptr;
};
struct SettingRow {
    const wchar_t* key;
    std::variant<IntegerSetting, BoolSetting, TextSetting> value;
    // An administrator's policy may fix the value.
    bool policyMayFix;
};
std::span<const SettingRow> SettingsTable();

// The walks LoadSettings and SetDefaultSettings make, over any rows: tests give
// rows whose two defaults differ.
class IniFile;
void LoadSettingRows(std::span<const SettingRow> rows, const IniFile& file,
                     TTarvelSettings& settings);
void SetDefaultRows(std::span<const SettingRow> rows, TTarvelSettings& settings);

// ---- Policies -----------------------------------------------------------------------
// An administrator fixes a key by a value of its name under the machine's or the
// user's policy key (the machine's wins): REG_DWORD for numbers and switches
// (0 or 1), REG_SZ for texts. Read in the 64-bit view, so 32-bit programs see what
// the 64-bit ones do.
inline constexpr wchar_t PolicyKeyPath[] = L"Software\\Policies\\Tarvel";
struct PolicyKeys {
    HKEY machineRoot;
    std::wstring machinePath;
    HKEY userRoot;
    std::wstring userPath;
};
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER under PolicyKeyPath.
PolicyKeys SystemPolicyKeys();
// Tests read keys of their own; nullopt restores the system's.
void SetPolicyKeys(std::optional<PolicyKeys> keys);
// The keys LoadSettings reads: the tests' or the system's.
PolicyKeys CurrentPolicyKeys();
// Overrides each fixable row's value a policy gives and records it in PolicyFixed
// (cleared first). A value of the wrong type, outside the row's range or a text the
// row does not accept is ignored with one debugger line. Never throws but for memory.
void ApplyPolicyRows(std::span<const SettingRow> rows, const PolicyKeys& keys,
                     TTarvelSettings& settings);
// Puts each key fixed in `from` with its value into `to`, and the record of them
// (the options dialog's Default leaves what a policy fixed).
void KeepFixedRows(const TTarvelSettings& from, TTarvelSettings& to);
