// Language names and the message table: the texts a program shows outside its
// forms' own components.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/FileSystem.h"

std::wstring LanguageCode(const std::wstring& languageName);
std::wstring ChooseDefaultLanguage(LANGID langId, const std::wstring& systemName,
                                   const StringList& languages);
std::wstring GetDefaultLanguage();

// ---- Message table ----------------------------------------------------------------
// One text per key of a language file's "Message" section (the key is "Msg" and
// the member's name).
struct MessageTable {
    std::wstring TarvelTitle, Error, Alert, TimeLeft, TimeOut, PostponesLeft, AwayCounted,
        RestWaits, RestWaitsForCall, LookFarAway, NextShortBreak, OutsideHours, PausedUntil,
        PausedUntilResumed, PauseOver, RestsToday, RecordWaits, Filter, MusicExists, DeleteMusic,
        RestoreDefault, HotKeyRegisterFailed, NoHelpFile, NoMusicFile, NoUpdater, UpdaterTitle,
        NoNewVersion, CheckingNew, UpdateUpdaterFirst, RestartTarvel, Downloading, UpdateSuccess,
        UpdateFailure, Finished, NetworkError, CatalogueNotTrusted, CertificateRefused,
        CatalogueOutdated, CatalogueExpired, CatalogueFromTheFuture, CatalogueSerialAhead,
        CatalogueUndated, NoCatalogueKey, CreateError, FolderOthersMayChange, StatRests,
        StatEndedEarly, StatPostponed, StatAway, StatHeld, StatShortBreaks, StatWork, StatDay,
        StatPointHint, StatWeek, StatMonth, StatNoRests, StatCompleted, StatCutShort,
        StatShortBreaksDone, StatCsvFiles, StatExportName, StatExportFailed, StatReadFailed,
        UpdatesManaged;
};

// The texts a program shows beside its forms' own components: the language in use
// and its message table. Each program owns one and hands it to its forms; only
// Switch changes it, so loading settings or making defaults never does.
class Texts {
public:
    const std::wstring& Language() const { return language_; }
    const MessageTable& Msg() const { return messages_; }
    // Makes a language the one in use and reads its messages; a key its file lacks
    // keeps the built-in English text.
    void Switch(const std::wstring& language);
    bool MessagesLoaded() const { return loaded_; }

private:
    std::wstring language_;
    MessageTable messages_;
    bool loaded_ = false;
};

// The message table's keys with their built-in texts, in the table's order.
std::vector<std::pair<std::wstring, std::wstring>> BuiltInMessages();
