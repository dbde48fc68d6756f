#include "Settings.h"

#include <cmath>

#include "BuildConfig.h"
#include "Errors.h"
#include "Handles.h"
#include "IniFile.h"
#include "Messages.h"
#include "Shell.h"
#include "Text.h"

const std::wstring HomePageUrl = std::wstring(TARVEL_UPDATE_ORIGIN) + L"/Tarvel3/index.htm";
const std::wstring SiteURL = std::wstring(TARVEL_UPDATE_ORIGIN) + L"/Tarvel3/";
const std::wstring UpdateURL = std::wstring(TARVEL_UPDATE_ORIGIN) + L"/Tarvel3/Update/";
const std::wstring ContactMailLink = TARVEL_CONTACT_MAIL;

namespace {
ScreenSaverLookup screenSaverLookup = nullptr;

// The system's screen saver goes through the shell (and with it OLE): asked only
// when the settings hold none.
std::wstring SystemScreenSaver() {
    return screenSaverLookup ? screenSaverLookup() : GetCurrentScreenSaver();
}
}  // namespace

void SetScreenSaverLookup(ScreenSaverLookup lookup) { screenSaverLookup = lookup; }

void LoadSettings(TTarvelSettings& s) {
    IniFile file(GetSettingsFileName());
    const wchar_t* sec = SectionSettings;
    s.AlertMethod = file.ReadInteger(sec, L"AlertMethod", AlertMethods::ScreenSaver);
    s.AutoRun = file.ReadBool(sec, L"AutoRun", true);
    s.AutoUpdate = file.ReadBool(sec, L"AutoUpdate", true);
    s.CanInterrupt = file.ReadBool(sec, L"CanInterrupt", true);
    s.Language = file.ReadString(sec, L"Language", GetDefaultLanguage());
    CurrentLanguage = s.Language;
    s.MusicFile = file.ReadString(sec, L"MusicFile", DefaultMusicFile);
    s.PlayMethod = file.ReadInteger(sec, L"PlayMethod", PlayMethods::Random);
    s.RestPeriod = file.ReadInteger(sec, L"RestPeriod", 10);
    s.ScreenSaver = file.ReadString(sec, L"ScreenSaver", L"");
    if (s.ScreenSaver.empty()) s.ScreenSaver = SystemScreenSaver();
    s.SSMethod = file.ReadInteger(sec, L"SSMethod", SSMethods::Selected);
    s.WorkPeriod = file.ReadInteger(sec, L"WorkPeriod", 50);
    s.AwayCountsAsRest = file.ReadBool(sec, L"AwayCountsAsRest", true);
    s.HoldForPresentations = file.ReadBool(sec, L"HoldForPresentations", true);
    s.LastUpdate = file.ReadDateTime(SectionUpdate, L"LastUpdate", 0);
    LoadMessages(CurrentLanguage);
}

void SetDefaultSettings(TTarvelSettings& s) {
    s.AlertMethod = AlertMethods::ScreenSaver;
    s.AutoRun = true;
    s.AutoUpdate = true;
    s.CanInterrupt = true;
    s.Language = GetDefaultLanguage();
    CurrentLanguage = s.Language;
    s.MusicFile = DefaultMusicFile;
    s.PlayMethod = PlayMethods::Random;
    s.RestPeriod = 10;
    s.ScreenSaver = SystemScreenSaver();
    s.SSMethod = SSMethods::Selected;
    s.WorkPeriod = 50;
    s.AwayCountsAsRest = true;
    s.HoldForPresentations = true;
    LoadMessages(CurrentLanguage);
}

void SaveSettings(TTarvelSettings s) {
    IniFile file(GetSettingsFileName());
    const wchar_t* sec = SectionSettings;
    file.WriteInteger(sec, L"AlertMethod", s.AlertMethod);
    file.WriteBool(sec, L"AutoRun", s.AutoRun);
    file.WriteBool(sec, L"AutoUpdate", s.AutoUpdate);
    file.WriteBool(sec, L"CanInterrupt", s.CanInterrupt);
    file.WriteString(sec, L"Language", s.Language);
    file.WriteString(sec, L"MusicFile", s.MusicFile);
    file.WriteInteger(sec, L"PlayMethod", s.PlayMethod);
    file.WriteInteger(sec, L"RestPeriod", s.RestPeriod);
    file.WriteString(sec, L"ScreenSaver", s.ScreenSaver);
    file.WriteInteger(sec, L"SSMethod", s.SSMethod);
    file.WriteInteger(sec, L"WorkPeriod", s.WorkPeriod);
    file.WriteBool(sec, L"AwayCountsAsRest", s.AwayCountsAsRest);
    file.WriteBool(sec, L"HoldForPresentations", s.HoldForPresentations);

    UniqueHKey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, RunKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        key.put(), nullptr) != ERROR_SUCCESS)
        return;
    const std::wstring exe = GetExeFileName();
    const std::wstring valueName = ExtractFileName(exe);
    if (s.AutoRun) {
        const std::wstring data = L"\"" + exe + L"\"";
        if (RegSetValueExW(key.get(), valueName.c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(data.c_str()),
                           static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
            throw TarvelError(L"Failed to set data for '" + valueName + L"'");
    } else {
        RegDeleteValueW(key.get(), valueName.c_str());
    }
}

StringList LoadMusicInfo() {
    StringList lines;
    const std::wstring path =
        GetMusicInfoDir() + L"MusicInfo-" + LanguageCode(CurrentLanguage) + L".dat";
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return lines;
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    // UTF-16 or UTF-8 with a byte-order mark, else ANSI; CR LF, a lone CR or a
    // lone LF each end a line.
    const std::wstring text = TextFileToWide(bytes);
    std::wstring line;
    auto flush = [&] {
        lines.push_back(line);
        line.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            flush();
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) flush();
    return lines;
}

int WholeDaysBetween(double a, double b) {
    double days = std::fabs(a - b);
    if (days > 2147483647.0) return 2147483647;
    return static_cast<int>(days);
}
