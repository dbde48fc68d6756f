#include "foundation/Settings.h"

#include <cmath>
#include <variant>

#include "BuildConfig.h"
#include "base/Errors.h"
#include "base/Handles.h"
#include "base/Text.h"
#include "foundation/IniFile.h"
#include "foundation/Messages.h"
#include "foundation/Shell.h"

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

namespace {
// The fields of the "Settings" section, in the file's order: key, member, default.
// Load, defaults and save all walk this one table.
struct IntegerField {
    int TTarvelSettings::*member;
    int def;
};
struct BoolField {
    bool TTarvelSettings::*member;
    bool def;
};
struct TextField {
    std::wstring TTarvelSettings::*member;
    std::wstring (*def)();
    // An empty value takes the default too, not only a missing one.
    bool emptyTakesDefault;
};
struct Field {
    const wchar_t* key;
    std::variant<IntegerField, BoolField, TextField> value;
};

std::wstring DefaultMusic() { return DefaultMusicFile; }

const Field kFields[] = {
    {L"AlertMethod", IntegerField{&TTarvelSettings::AlertMethod, AlertMethods::ScreenSaver}},
    {L"AutoRun", BoolField{&TTarvelSettings::AutoRun, true}},
    {L"AutoUpdate", BoolField{&TTarvelSettings::AutoUpdate, true}},
    {L"CanInterrupt", BoolField{&TTarvelSettings::CanInterrupt, true}},
    {L"Language", TextField{&TTarvelSettings::Language, GetDefaultLanguage, false}},
    {L"MusicFile", TextField{&TTarvelSettings::MusicFile, DefaultMusic, false}},
    {L"PlayMethod", IntegerField{&TTarvelSettings::PlayMethod, PlayMethods::Random}},
    {L"RestPeriod", IntegerField{&TTarvelSettings::RestPeriod, 10}},
    {L"ScreenSaver", TextField{&TTarvelSettings::ScreenSaver, SystemScreenSaver, true}},
    {L"SSMethod", IntegerField{&TTarvelSettings::SSMethod, SSMethods::Selected}},
    {L"WorkPeriod", IntegerField{&TTarvelSettings::WorkPeriod, 50}},
    {L"AwayCountsAsRest", BoolField{&TTarvelSettings::AwayCountsAsRest, true}},
    {L"HoldForPresentations", BoolField{&TTarvelSettings::HoldForPresentations, true}},
};

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;
}  // namespace

void LoadSettings(TTarvelSettings& s) {
    const IniFile file(GetSettingsFileName());
    for (const Field& f : kFields)
        std::visit(Overloaded{
                       [&](const IntegerField& v) { s.*v.member = file.ReadInteger(SectionSettings, f.key, v.def); },
                       [&](const BoolField& v) { s.*v.member = file.ReadBool(SectionSettings, f.key, v.def); },
                       [&](const TextField& v) {
                           if (!v.emptyTakesDefault) {
                               s.*v.member = file.ReadString(SectionSettings, f.key, v.def());
                               return;
                           }
                           s.*v.member = file.ReadString(SectionSettings, f.key, L"");
                           if ((s.*v.member).empty()) s.*v.member = v.def();
                       },
                   },
                   f.value);
    s.LastUpdate = file.ReadDateTime(SectionUpdate, L"LastUpdate", 0);
}

void SetDefaultSettings(TTarvelSettings& s) {
    for (const Field& f : kFields)
        std::visit(Overloaded{
                       [&](const IntegerField& v) { s.*v.member = v.def; },
                       [&](const BoolField& v) { s.*v.member = v.def; },
                       [&](const TextField& v) { s.*v.member = v.def(); },
                   },
                   f.value);
}

void SaveSettings(const TTarvelSettings& s) {
    const IniFile file(GetSettingsFileName());
    for (const Field& f : kFields)
        std::visit(Overloaded{
                       [&](const IntegerField& v) { file.WriteInteger(SectionSettings, f.key, s.*v.member); },
                       [&](const BoolField& v) { file.WriteBool(SectionSettings, f.key, s.*v.member); },
                       [&](const TextField& v) { file.WriteString(SectionSettings, f.key, s.*v.member); },
                   },
                   f.value);
}

void WriteRunValue(bool autoRun) {
    UniqueHKey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, RunKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        key.put(), nullptr) != ERROR_SUCCESS)
        return;
    const std::wstring exe = GetExeFileName();
    const std::wstring valueName = ExtractFileName(exe);
    if (autoRun) {
        const std::wstring data = L"\"" + exe + L"\"";
        if (RegSetValueExW(key.get(), valueName.c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(data.c_str()),
                           static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
            throw TarvelError(L"Failed to set data for '" + valueName + L"'");
    } else {
        RegDeleteValueW(key.get(), valueName.c_str());
    }
}

StringList LoadMusicInfo(const std::wstring& language) {
    StringList lines;
    const std::wstring path =
        GetMusicInfoDir() + L"MusicInfo-" + LanguageCode(language) + L".dat";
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
