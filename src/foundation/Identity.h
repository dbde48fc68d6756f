// The names by which other processes find the programs: installed Updaters,
// setup programs and the tests look for these exact values, so they never change.
// scripts/package turns this file into the installers' defines (cmake/IdentityNsh.cmake):
// keep one "inline constexpr wchar_t Name[] = L"value";" a line.
#pragma once

namespace identity {
// The hidden application window of each program: class and title.
inline constexpr wchar_t ApplicationClass[] = L"TApplication";
inline constexpr wchar_t TarvelTitle[] = L"Tarvel";
inline constexpr wchar_t UpdaterTitle[] = L"Updater";
// One running instance each.
inline constexpr wchar_t TarvelMutex[] = L"Tarvel 3";
inline constexpr wchar_t UpdaterMutex[] = L"Updater";
inline constexpr wchar_t ScreenSaverMutex[] = L"Tarvel Screen Saver";
// The window class of every form, and the main form's caption.
inline constexpr wchar_t FormClass[] = L"TarvelForm";
inline constexpr wchar_t MainFormCaption[] = L"Tarvel 3";
// The global atom that names the F4 hot key.
inline constexpr wchar_t HotKeyAtom[] = L"TarvelHotKey";
// The product's name in the version resources and the setup program.
inline constexpr wchar_t ProductName[] = L"Tarvel 3";
// The machine-wide package's upgrade code: the same for every version, so that a
// newer package finds and replaces the one installed.
inline constexpr wchar_t MsiUpgradeCode[] = L"{6F179ADD-A213-489E-9C34-53764A603711}";
}  // namespace identity
