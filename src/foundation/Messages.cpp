#include "Messages.h"

#include <winver.h>

#include "IniFile.h"
#include "Paths.h"

// ---- Language names ---------------------------------------------------------------

std::wstring CurrentLanguage;

std::wstring LanguageCode(const std::wstring& languageName) {
    return languageName.size() < 4 ? languageName : languageName.substr(languageName.size() - 4);
}

std::wstring ChooseDefaultLanguage(LANGID langId, const std::wstring& systemName,
                                   const StringList& languages) {
    const std::wstring id = std::to_wstring(langId);
    for (const auto& name : languages)
        if (name.find(id) != std::wstring::npos) return name;
    return systemName + L" - " + id;
}

std::wstring GetDefaultLanguage() {
    LANGID id = GetSystemDefaultLangID();
    wchar_t name[50] = L"";
    VerLanguageNameW(id, name, 50);
    return ChooseDefaultLanguage(id, name, ListLanguages());
}

// ---- Message table ----------------------------------------------------------------

std::wstring MsgTarvelTitle, MsgError, MsgAlert, MsgTimeLeft, MsgTimeOut, MsgPostponesLeft, MsgAwayCounted, MsgRestWaits, MsgFilter,
    MsgMusicExists, MsgDeleteMusic, MsgRestoreDefault, MsgHotKeyRegisterFailed, MsgNoHelpFile,
    MsgNoMusicFile, MsgNoUpdater, MsgUpdaterTitle, MsgNoNewVersion, MsgCheckingNew,
    MsgUpdateUpdaterFirst, MsgRestartTarvel, MsgDownloading, MsgUpdateSuccess, MsgUpdateFailure,
    MsgFinished, MsgNetworkError, MsgCatalogueNotTrusted, MsgNoCatalogueKey, MsgCreateError;

namespace {
struct MessageEntry {
    const wchar_t* key;
    const wchar_t* text;
    std::wstring* entry;
};

const MessageEntry kMessages[] = {
    {L"MsgTarvelTitle", L"Tarvel", &MsgTarvelTitle},
    {L"MsgError", L"Error", &MsgError},
    {L"MsgAlert", L"Alert", &MsgAlert},
    {L"MsgTimeLeft", L" left", &MsgTimeLeft},
    {L"MsgTimeOut", L"Have a rest!", &MsgTimeOut},
    // %d stands for the number of postponements left in the work period.
    {L"MsgPostponesLeft", L"%d left", &MsgPostponesLeft},
    {L"MsgAwayCounted", L"Your time away counted as a rest.", &MsgAwayCounted},
    {L"MsgRestWaits", L"The rest waits for the presentation or full-screen program.",
     &MsgRestWaits},
    {L"MsgFilter", L"All supported files", &MsgFilter},
    {L"MsgMusicExists", L"Music already exists.", &MsgMusicExists},
    {L"MsgDeleteMusic", L"Are you sure to delete seleted music?", &MsgDeleteMusic},
    {L"MsgRestoreDefault", L"Are you sure to restore default settings of all pages?",
     &MsgRestoreDefault},
    {L"MsgHotKeyRegisterFailed", L"Hot key register failed.", &MsgHotKeyRegisterFailed},
    {L"MsgNoHelpFile", L"Help file missing!", &MsgNoHelpFile},
    {L"MsgNoMusicFile", L"Music file(s) missing!", &MsgNoMusicFile},
    {L"MsgNoUpdater", L"Updater missing!", &MsgNoUpdater},
    {L"MsgUpdaterTitle", L"Updater", &MsgUpdaterTitle},
    {L"MsgNoNewVersion", L"You are using the latest version.", &MsgNoNewVersion},
    {L"MsgCheckingNew", L"Checking new components...", &MsgCheckingNew},
    {L"MsgUpdateUpdaterFirst",
     L"Updater will restart after updating. Pleas check for new components again!",
     &MsgUpdateUpdaterFirst},
    {L"MsgRestartTarvel", L"Tarvel will be updated and restarted!", &MsgRestartTarvel},
    {L"MsgDownloading", L"Downloading ", &MsgDownloading},
    {L"MsgUpdateSuccess", L"Success!", &MsgUpdateSuccess},
    {L"MsgUpdateFailure", L"Failure!", &MsgUpdateFailure},
    {L"MsgFinished", L"Finished!", &MsgFinished},
    {L"MsgNetworkError", L"Network error! Please try again later.", &MsgNetworkError},
    {L"MsgCatalogueNotTrusted", L"Update list failed its authenticity check!", &MsgCatalogueNotTrusted},
    {L"MsgNoCatalogueKey", L"This Updater cannot verify update lists!", &MsgNoCatalogueKey},
    {L"MsgCreateError", L"Cannot create ", &MsgCreateError},
};

bool messagesLoaded = false;
}  // namespace

void LoadMessages(const std::wstring& language) {
    IniFile file(GetLanguageDir() + language + L".ini");
    for (const auto& m : kMessages) *m.entry = file.ReadString(L"Message", m.key, m.text);
    messagesLoaded = true;
}

bool MessagesLoaded() { return messagesLoaded; }

void SwitchLanguage(const std::wstring& language) {
    CurrentLanguage = language;
    LoadMessages(CurrentLanguage);
}

std::vector<std::pair<std::wstring, std::wstring>> BuiltInMessages() {
    std::vector<std::pair<std::wstring, std::wstring>> table;
    for (const auto& m : kMessages) table.emplace_back(m.key, m.text);
    return table;
}
