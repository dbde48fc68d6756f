// Language names and the message table: the texts a program shows outside its
// forms' own components.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "Paths.h"

extern std::wstring CurrentLanguage;
std::wstring LanguageCode(const std::wstring& languageName);
std::wstring ChooseDefaultLanguage(LANGID langId, const std::wstring& systemName,
                                   const StringList& languages);
std::wstring GetDefaultLanguage();

// ---- Message table ----------------------------------------------------------------
extern std::wstring MsgTarvelTitle, MsgError, MsgAlert, MsgTimeLeft, MsgTimeOut, MsgPostponesLeft, MsgAwayCounted, MsgRestWaits, MsgFilter,
    MsgMusicExists, MsgDeleteMusic, MsgRestoreDefault, MsgHotKeyRegisterFailed, MsgNoHelpFile,
    MsgNoMusicFile, MsgNoUpdater, MsgUpdaterTitle, MsgNoNewVersion, MsgCheckingNew,
    MsgUpdateUpdaterFirst, MsgRestartTarvel, MsgDownloading, MsgUpdateSuccess, MsgUpdateFailure,
    MsgFinished, MsgNetworkError, MsgCatalogueNotTrusted, MsgNoCatalogueKey, MsgCreateError;
void LoadMessages(const std::wstring& language);
// Makes a language the one in use: CurrentLanguage and the message table. Loading
// settings or making defaults never does this; their callers do, where they mean to.
void SwitchLanguage(const std::wstring& language);
// The message table's keys with their built-in texts, in the table's order.
std::vector<std::pair<std::wstring, std::wstring>> BuiltInMessages();
bool MessagesLoaded();
