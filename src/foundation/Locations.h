// Where things are: the home page and update server (set at build time), the files
// both programs know by name, and the sections of the update catalogue, which name
// the folders its files go to. Installed Updaters and published catalogues use
// these values, so they never change. Like Identity.h, one
// "inline constexpr wchar_t Name[] = L"value";" a line, should the installer need one.
#pragma once

#include <string>

extern const std::wstring HomePageUrl;
extern const std::wstring SiteURL;
extern const std::wstring UpdateURL;
extern const std::wstring ContactMailLink;

inline constexpr wchar_t UpdaterFileName[] = L"Updater.exe";
inline constexpr wchar_t TarvelFileName[] = L"Tarvel.exe";
inline constexpr wchar_t SaverFileName[] = L"Tarvel.scr";
inline constexpr wchar_t UpdateFileName[] = L"Update.ini";

inline constexpr wchar_t SectionTarvel[] = L"Tarvel";
inline constexpr wchar_t SectionUpdater[] = L"Updater";
inline constexpr wchar_t SectionLanguage[] = L"Language";
inline constexpr wchar_t SectionMusic[] = L"Music";
inline constexpr wchar_t SectionMusicInfo[] = L"MusicInfo";
inline constexpr wchar_t SectionHelp[] = L"Help";
inline constexpr wchar_t SectionScreenSaver[] = L"Screen saver";
