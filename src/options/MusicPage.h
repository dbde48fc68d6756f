// The Music page of the options dialog: the music folder as a list, a few words
// about the selected piece, a small player, adding music from elsewhere as a
// one-line playlist, and deleting music.
#pragma once

#include <string>

#include "foundation/FileSystem.h"
#include "foundation/Messages.h"
#include "options/OptionPage.h"
#include "ui/Action.h"
#include "ui/Controls.h"

class MusicPage : public OptionPage {
public:
    MusicPage(Form& form, PageControl& pages, const wchar_t* sheetName, const wchar_t* caption,
              Texts& texts);

    // One component a line, as in the component table.
    // clang-format off
    ListBox LBMusic{form_, L"LBMusic",
                    {.parent = sheet_, .left = 16, .top = 10, .width = 140, .height = 280,
                     .flags = Flag::Sorted | Flag::ShowHint, .itemHeight = 16}};
    Memo MMusicInfo{form_, L"MMusicInfo",
                    {.parent = sheet_, .left = 168, .top = 10, .width = 200, .height = 180,
                     .flags = Flag::VScroll | Flag::WordWrap}};
    MediaPlayerControl MediaPlayer{form_, L"MediaPlayer",
                                   {.parent = sheet_, .left = 168, .top = 200, .width = 57, .height = 24}};
    Button BAddMusic{form_, L"BAddMusic",
                     {.parent = sheet_, .left = 227, .top = 200, .width = 70, .height = 24}, &ActionAddMusic};
    Button BDeleteMusic{form_, L"BDeleteMusic",
                        {.parent = sheet_, .left = 298, .top = 200, .width = 70, .height = 24},
                        &ActionDeleteMusic};
    RadioGroup RGPlayMethod{form_, L"RGPlayMethod",
                            {.parent = sheet_, .left = 168, .top = 224, .width = 200, .height = 66}};
    RadioButton RBPlayMethod0{form_, L"RBPlayMethod0",
                              {.parent = sheet_, .left = 180, .top = 242, .width = 180, .height = 17,
                               .text = L"Play selected music.", .flags = Flag::Checked}};
    RadioButton RBPlayMethod1{form_, L"RBPlayMethod1",
                              {.parent = sheet_, .left = 180, .top = 265, .width = 180, .height = 17,
                               .text = L"Play music randomly."}};
    Action ActionSelectMusic{form_, L"ActionSelectMusic", L"ActionSelectMusic",
                             [this] { ActionSelectMusicExecute(); }};
    Action ActionAddMusic{form_, L"ActionAddMusic", L"&Add", [this] { ActionAddMusicExecute(); }};
    Action ActionDeleteMusic{form_, L"ActionDeleteMusic", L"&Delete",
                             [this] { ActionDeleteMusicExecute(); }};
    ::OpenDialog OpenDialog{form_, L"OpenDialog"};
    // clang-format on

    // "name=text" lines of the language in use, loaded when the dialog is made.
    StringList MusicInfoList;

    void ActionSelectMusicExecute();
    void ActionAddMusicExecute();
    void ActionDeleteMusicExecute();
    // The page control's change: the first visit to this page opens the selection.
    void PageControlChange(const TabSheet* activePage);
    void LBMusicMouseMove(int x, int y);
    void LBMusicEnter();
    void ShowItemHint(ListBox& list, POINT at);

    // Lists the music folder again.
    void RefillMusicList();
    // The information text for an entry: after the first "=" of the first line
    // whose name matches it apart from letter case; empty when none does.
    static std::wstring MusicInfoFor(const StringList& infoList, const std::wstring& entry);
    // Writes the one-line playlist: the path in the system's code page, ended by
    // CR LF. A path the code page cannot hold is written as its short form; where
    // there is none the playlist is not made and the error says why.
    static void WritePlaylist(const std::wstring& playlist, const std::wstring& target);

    // The filter of Add after the translated "All supported files".
    static constexpr wchar_t kFilterTail[] =
        L"|*.mid;*.midi;*.wav;*.mp3|MIDI (*.mid; *.midi)|*.mid;*.midi|Wave (*.wav)|*.wav|MP3 (*.mp3)|*.mp3";

private:
    Texts& texts_;
    int hoverIndex_ = -1;
};
