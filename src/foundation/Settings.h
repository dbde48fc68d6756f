// The persisted settings of the main program, their INI file and logon entry,
// and the text constants both programs share.
#pragma once

#include <string>

#include "foundation/Paths.h"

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
    double LastUpdate = 0;  // days since 30 December 1899

    bool operator==(const TTarvelSettings&) const = default;
};

// Fill or write the record only: neither switches the language in use (Texts::Switch).
void LoadSettings(TTarvelSettings& settings);
void SetDefaultSettings(TTarvelSettings& settings);
// A failed write throws TarvelError; then the Run value below is not written either.
void SaveSettings(const TTarvelSettings& settings);
// The logon entry (HKCU\...\Run, named after our program file): written with the
// quoted program path when autoRun, else deleted.
void WriteRunValue(bool autoRun);
// The music notes of a language (its code picks Music\Info\MusicInfo-<code>.dat).
StringList LoadMusicInfo(const std::wstring& language);
// Tests replace (and count) the lookup of the system's screen saver that fills an
// empty or missing value; nullptr restores GetCurrentScreenSaver.
using ScreenSaverLookup = std::wstring (*)();
void SetScreenSaverLookup(ScreenSaverLookup lookup);

// Absolute whole days between two date-times, the fraction dropped.
int WholeDaysBetween(double a, double b);

inline constexpr wchar_t DefaultMusicFile[] = L"Canon in D.mid";
extern const std::wstring HomePageUrl;
extern const std::wstring SiteURL;
extern const std::wstring UpdateURL;
extern const std::wstring ContactMailLink;
inline constexpr wchar_t UpdaterFileName[] = L"Updater.exe";
inline constexpr wchar_t TarvelFileName[] = L"Tarvel.exe";
inline constexpr wchar_t UpdateFileName[] = L"Update.ini";
inline constexpr wchar_t SectionTarvel[] = L"Tarvel";
inline constexpr wchar_t SectionUpdater[] = L"Updater";
inline constexpr wchar_t SectionLanguage[] = L"Language";
inline constexpr wchar_t SectionMusic[] = L"Music";
inline constexpr wchar_t SectionMusicInfo[] = L"MusicInfo";
inline constexpr wchar_t SectionHelp[] = L"Help";
inline constexpr wchar_t SectionScreenSaver[] = L"Screen saver";
inline constexpr wchar_t SectionSettings[] = L"Settings";
inline constexpr wchar_t SectionUpdate[] = L"Update";
inline constexpr wchar_t RunKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
