#include "foundation/Messages.h"

#include <winver.h>

#include "foundation/FileSystem.h"
#include "foundation/IniFile.h"
#include "foundation/Paths.h"

// ---- Language names ---------------------------------------------------------------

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

namespace {
struct MessageEntry {
    const wchar_t* key;
    const wchar_t* text;
    std::wstring MessageTable::*entry;
};

const MessageEntry kMessages[] = {
    {L"MsgTarvelTitle", L"Tarvel", &MessageTable::TarvelTitle},
    {L"MsgError", L"Error", &MessageTable::Error},
    {L"MsgAlert", L"Alert", &MessageTable::Alert},
    {L"MsgTimeLeft", L" left", &MessageTable::TimeLeft},
    {L"MsgTimeOut", L"Have a rest!", &MessageTable::TimeOut},
    // %d stands for the number of postponements left in the work period.
    {L"MsgPostponesLeft", L"%d left", &MessageTable::PostponesLeft},
    {L"MsgAwayCounted", L"Your time away counted as a rest.", &MessageTable::AwayCounted},
    {L"MsgRestWaits", L"The rest waits for the presentation or full-screen program.",
     &MessageTable::RestWaits},
    // A program uses the camera or the microphone: the rest waits for it to let go.
    {L"MsgRestWaitsForCall", L"The rest waits for the call to end.",
     &MessageTable::RestWaitsForCall},
    // The short break's veil, large on every monitor.
    {L"MsgLookFarAway", L"Look at something far away", &MessageTable::LookFarAway},
    // A part of the tray hint; %s stands for the time to the next short break.
    {L"MsgNextShortBreak", L"next short break in %s", &MessageTable::NextShortBreak},
    // The tray hint outside the working hours and in a pause; %s stands for the day
    // and time they end.
    {L"MsgOutsideHours", L"Outside working hours until %s", &MessageTable::OutsideHours},
    {L"MsgPausedUntil", L"Paused until %s", &MessageTable::PausedUntil},
    {L"MsgPausedUntilResumed", L"Paused until you resume", &MessageTable::PausedUntilResumed},
    // The balloon when a pause ends or the user resumes.
    {L"MsgPauseOver", L"The pause is over: a new work period begins.", &MessageTable::PauseOver},
    // A part of the tray hint: the rests completed of those begun today.
    {L"MsgRestsToday", L"Rests today: %d of %d", &MessageTable::RestsToday},
    // The Statistics window while the record cannot be written; %s is the system's reason.
    {L"MsgRecordWaits",
     L"The record of rests cannot be written at the moment (%s). Its newest events wait and "
     L"are written as soon as it can be.",
     &MessageTable::RecordWaits},
    {L"MsgFilter", L"All supported files", &MessageTable::Filter},
    {L"MsgMusicExists", L"Music already exists.", &MessageTable::MusicExists},
    {L"MsgDeleteMusic", L"Are you sure to delete seleted music?", &MessageTable::DeleteMusic},
    {L"MsgRestoreDefault", L"Are you sure to restore default settings of all pages?",
     &MessageTable::RestoreDefault},
    {L"MsgHotKeyRegisterFailed", L"Hot key register failed.", &MessageTable::HotKeyRegisterFailed},
    {L"MsgNoHelpFile", L"Help file missing!", &MessageTable::NoHelpFile},
    {L"MsgNoMusicFile", L"Music file(s) missing!", &MessageTable::NoMusicFile},
    {L"MsgNoUpdater", L"Updater missing!", &MessageTable::NoUpdater},
    {L"MsgUpdaterTitle", L"Updater", &MessageTable::UpdaterTitle},
    {L"MsgNoNewVersion", L"You are using the latest version.", &MessageTable::NoNewVersion},
    {L"MsgCheckingNew", L"Checking new components...", &MessageTable::CheckingNew},
    {L"MsgUpdateUpdaterFirst",
     L"Updater will restart after updating. Pleas check for new components again!",
     &MessageTable::UpdateUpdaterFirst},
    {L"MsgRestartTarvel", L"Tarvel will be updated and restarted!", &MessageTable::RestartTarvel},
    {L"MsgDownloading", L"Downloading ", &MessageTable::Downloading},
    {L"MsgUpdateSuccess", L"Success!", &MessageTable::UpdateSuccess},
    {L"MsgUpdateFailure", L"Failure!", &MessageTable::UpdateFailure},
    {L"MsgFinished", L"Finished!", &MessageTable::Finished},
    {L"MsgNetworkError", L"Network error! Please try again later.", &MessageTable::NetworkError},
    {L"MsgCatalogueNotTrusted", L"Update list failed its authenticity check!",
     &MessageTable::CatalogueNotTrusted},
    {L"MsgCertificateRefused", L"The server's certificate was refused!",
     &MessageTable::CertificateRefused},
    {L"MsgCatalogueOutdated", L"Update list is older than one used before!",
     &MessageTable::CatalogueOutdated},
    {L"MsgCatalogueExpired", L"Update list has expired!", &MessageTable::CatalogueExpired},
    // A catalogue published after tomorrow: the machine's clock is behind, or the list lies.
    {L"MsgCatalogueFromTheFuture", L"Update list is future-dated: check the clock!",
     &MessageTable::CatalogueFromTheFuture},
    {L"MsgCatalogueSerialAhead", L"Update list's serial is ahead of its date!",
     &MessageTable::CatalogueSerialAhead},
    {L"MsgCatalogueUndated", L"Update list carries no valid dates!",
     &MessageTable::CatalogueUndated},
    {L"MsgNoCatalogueKey", L"This Updater cannot verify update lists!",
     &MessageTable::NoCatalogueKey},
    {L"MsgCreateError", L"Cannot create ", &MessageTable::CreateError},
    {L"MsgFolderOthersMayChange",
     L"Other users of this computer may change Tarvel's installation folder, so nothing is "
     L"installed into it. Reinstall Tarvel into a folder only you and the administrators may "
     L"change.",
     &MessageTable::FolderOthersMayChange},
    {L"MsgStatRests", L"Rests: %1 of %2", &MessageTable::StatRests},
    {L"MsgStatEndedEarly", L"Ended early: %1", &MessageTable::StatEndedEarly},
    {L"MsgStatPostponed", L"Postponed: %1", &MessageTable::StatPostponed},
    {L"MsgStatAway", L"Time away counted as rest: %1 (%2)", &MessageTable::StatAway},
    {L"MsgStatHeld", L"Time held for presentations and calls: %1", &MessageTable::StatHeld},
    {L"MsgStatShortBreaks", L"Short breaks: %1 completed, %2 skipped",
     &MessageTable::StatShortBreaks},
    {L"MsgStatWork", L"Work time: %1", &MessageTable::StatWork},
    {L"MsgStatDay", L"%1: rests %2 of %3, ended early %4, postponed %5, short breaks %6, work %7",
     &MessageTable::StatDay},
    {L"MsgStatPointHint", L"Point at a day to see its figures", &MessageTable::StatPointHint},
    {L"MsgStatWeek", L"Last 7 days: rests %1 of %2, short breaks %3, work %4",
     &MessageTable::StatWeek},
    {L"MsgStatMonth", L"This month: rests %1 of %2, short breaks %3, work %4",
     &MessageTable::StatMonth},
    {L"MsgStatNoRests", L"No rests recorded yet", &MessageTable::StatNoRests},
    {L"MsgStatCompleted", L"Rests completed", &MessageTable::StatCompleted},
    {L"MsgStatCutShort", L"Ended early or postponed", &MessageTable::StatCutShort},
    {L"MsgStatShortBreaksDone", L"Short breaks completed", &MessageTable::StatShortBreaksDone},
    {L"MsgStatCsvFiles", L"CSV files (*.csv)", &MessageTable::StatCsvFiles},
    {L"MsgStatExportName", L"Tarvel statistics.csv", &MessageTable::StatExportName},
    {L"MsgStatExportFailed", L"The statistics could not be saved to %1",
     &MessageTable::StatExportFailed},
    {L"MsgStatReadFailed", L"The record of rests could not be read", &MessageTable::StatReadFailed},
    // An installation for the whole machine: its administrators bring the new versions.
    {L"MsgUpdatesManaged", L"Your organisation manages the updates of Tarvel.",
     &MessageTable::UpdatesManaged},
};

}  // namespace

void Texts::Switch(const std::wstring& language) {
    language_ = language;
    IniFile file(GetLanguageDir() + language + L".ini");
    for (const auto& m : kMessages) messages_.*m.entry = file.ReadString(L"Message", m.key, m.text);
    loaded_ = true;
}

std::vector<std::pair<std::wstring, std::wstring>> BuiltInMessages() {
    std::vector<std::pair<std::wstring, std::wstring>> table;
    for (const auto& m : kMessages) table.emplace_back(m.key, m.text);
    return table;
}
