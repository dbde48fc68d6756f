// The hidden player over MCI: real playback of a generated WAV (PulseAudio's
// null sink plays it in real time), the failures, and the one-line playlists.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "base/Errors.h"
#include "tests/support/TestSupport.h"
#include "ui/MediaPlayer.h"

namespace {

// One note on one track.
std::string Midi() {
    std::string track = std::string("\x00\x90\x3C\x40", 4) + std::string("\x60\x80\x3C\x40", 4) +
                        std::string("\x00\xFF\x2F\x00", 4);
    std::string smf = std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 14) + "MTrk";
    for (int i = 3; i >= 0; --i) smf += static_cast<char>((track.size() >> (8 * i)) & 0xFF);
    return smf + track;
}

std::wstring OpenError(MediaPlayer& player) {
    try {
        player.Open();
    } catch (const TarvelError& e) {
        return e.Message().empty() ? L"(empty message)" : e.Message();
    }
    return L"";
}

class Player : public ::testing::Test {
protected:
    void SetUp() override {
        test::CreateFolders(dir / L"Music Folder\\");
        music = dir / L"Music Folder\\";
        test::WriteFileBytes(music + L"short tone.wav", test::WavTone(0.3));
    }
    test::TempDir dir;
    std::wstring music;
    MediaPlayer player{nullptr};
};

TEST_F(Player, PlaysAPieceToItsEndThenReportsStoppedAndPlaysAgain) {
    test::WriteFileBytes(music + L"tone.wav", test::WavTone(2.0));
    std::vector<UINT> notified;
    player.OnNotify = [&](UINT code) { notified.push_back(code); };
    player.SetNotify(true);
    player.SetFileName(music + L"tone.wav");
    ASSERT_NO_THROW(player.Open());
    EXPECT_EQ(player.DeviceType(), L"waveaudio");
    EXPECT_EQ(player.OpenedFile(), music + L"tone.wav");

    player.Play();
    EXPECT_EQ(player.Mode(), MediaMode::Playing) << "Play waited for the end";
    ASSERT_TRUE(test::PumpUntil([&] { return player.Mode() == MediaMode::Stopped; }, 20000));
    EXPECT_TRUE(test::PumpUntil([&] { return !notified.empty(); }, 5000));
    if (!notified.empty()) {
        EXPECT_EQ(notified.front(), static_cast<UINT>(MCI_NOTIFY_SUCCESSFUL));
    }

    // The rest tick plays the ended piece again: it starts from the beginning.
    player.Play();
    EXPECT_EQ(player.Mode(), MediaMode::Playing);
    player.Close();
    EXPECT_EQ(player.Mode(), MediaMode::NotOpen);
}

TEST_F(Player, WithNoFileOpenTheModeIsNeverStopped) {
    EXPECT_EQ(player.Mode(), MediaMode::NotOpen);
    player.Close();
    player.Close();
    EXPECT_EQ(player.Mode(), MediaMode::NotOpen);

    player.SetFileName(music + L"short tone.wav");
    player.Open();
    EXPECT_NE(player.Mode(), MediaMode::NotOpen);
    player.Close();
    player.Close();
    EXPECT_EQ(player.Mode(), MediaMode::NotOpen);
    EXPECT_EQ(player.OpenedFile(), L"");

    player.SetFileName(music + L"missing.wav");
    EXPECT_NE(OpenError(player), L"");
    EXPECT_EQ(player.Mode(), MediaMode::NotOpen);
    EXPECT_THROW(player.Play(), TarvelError);
}

TEST_F(Player, OpeningClosesThePreviousPieceAndDestructionClosesTheDevice) {
    test::WriteFileBytes(music + L"second.wav", test::WavTone(0.3));
    std::wstring alias;
    {
        MediaPlayer other(nullptr);
        alias = other.Alias();
        EXPECT_NE(alias, player.Alias());
        other.SetFileName(music + L"short tone.wav");
        other.Open();
        EXPECT_NE(mciGetDeviceIDW(alias.c_str()), 0u);
        // Opening under the same alias succeeds only when the first piece is closed.
        other.SetFileName(music + L"second.wav");
        ASSERT_NO_THROW(other.Open());
        EXPECT_EQ(other.OpenedFile(), music + L"second.wav");

        // Two players at once, each with its own device.
        player.SetFileName(music + L"short tone.wav");
        ASSERT_NO_THROW(player.Open());
        EXPECT_NE(mciGetDeviceIDW(player.Alias().c_str()), mciGetDeviceIDW(alias.c_str()));
    }
    EXPECT_EQ(mciGetDeviceIDW(alias.c_str()), 0u);
    EXPECT_NE(player.Mode(), MediaMode::NotOpen);
    player.Close();
    EXPECT_EQ(mciGetDeviceIDW(player.Alias().c_str()), 0u);
}

TEST_F(Player, FilesThatCannotBePlayedFailToOpen) {
    test::WriteFileBytes(music + L"text.wav", "This is no sound at all.\r\n");
    test::WriteFileBytes(music + L"notes.txt", "Canon in D\r\n");
    test::WriteFileBytes(music + L"text.mid", "This is no music either.\r\n");
    test::WriteFileBytes(music + L"no extension", test::WavTone(0.2));
    test::CreateFolders(music + L"Folder.wav\\");
    const std::wstring cases[] = {music + L"missing.wav",
                                  music + L"text.wav",
                                  music + L"notes.txt",
                                  music + L"text.mid",
                                  music + L"no extension",
                                  music + L"Folder.wav",
                                  L""};
    for (const auto& file : cases) {
        player.SetFileName(file);
        EXPECT_NE(OpenError(player), L"") << test::Narrow(file);
        EXPECT_EQ(player.Mode(), MediaMode::NotOpen) << test::Narrow(file);
    }
    // MCI's own words say why (not just its error number).
    player.SetFileName(music + L"text.wav");
    const std::wstring error = OpenError(player);
    const std::wstring lead = L"The media file \"" + music + L"text.wav\" cannot be opened: ";
    ASSERT_EQ(error.compare(0, lead.size(), lead), 0) << test::Narrow(error);
    EXPECT_GT(error.size(), lead.size());
    EXPECT_EQ(error.find(L"MCI error "), std::wstring::npos) << test::Narrow(error);
    // An earlier piece is closed by the failed open too.
    player.SetFileName(music + L"short tone.wav");
    player.Open();
    player.SetFileName(music + L"text.wav");
    EXPECT_NE(OpenError(player), L"");
    EXPECT_EQ(player.Mode(), MediaMode::NotOpen);
}

TEST_F(Player, MidiOpensThroughTheSequencer) {
    // No synthesiser here: a sequencer opens but never plays to an end.
    test::WriteFileBytes(music + L"Canon in D.mid", Midi());
    player.SetFileName(music + L"Canon in D.mid");
    EXPECT_EQ(OpenError(player), L"");
    EXPECT_EQ(player.DeviceType(), L"sequencer");
    EXPECT_NE(player.Mode(), MediaMode::NotOpen);
}

TEST(MediaDeviceTypes, ChosenByExtension) {
    const struct {
        const wchar_t* file;
        const wchar_t* type;
    } cases[] = {{L"a.mid", L"sequencer"}, {L"B.MIDI", L"sequencer"},
                 {L"c.rmi", L"sequencer"}, {L"d.wav", L"waveaudio"},
                 {L"e.Mp3", L"mpegvideo"}, {L"f.wma", L"mpegvideo"},
                 {L"x.y\\g", L""},         {L"h.avi", L""}};
    for (const auto& c : cases) EXPECT_EQ(MediaPlayer::DeviceTypeFor(c.file), c.type) << c.file;
}

struct PlaylistCase {
    const char* name;
    std::string playlist;     // the playlist's bytes
    const wchar_t* expected;  // target below the music folder; nullptr: must fail
};

TEST_F(Player, PlaylistsOpenTheFileTheyName) {
    test::CreateFolders(music + L"Sub Dir\\");
    test::WriteFileBytes(music + L"Sub Dir\\deep tone.wav", test::WavTone(0.3));
    test::WriteFileBytes(music + L"M\xE9lodie.wav", test::WavTone(0.3));
    test::WriteFileBytes(music + L"empty.wav", "");
    test::WriteFileBytes(music + L"other.m3u", "short tone.wav\r\n");
    const std::string absolute = test::Narrow(music + L"short tone.wav");
    const std::string bom = "\xEF\xBB\xBF";

    const PlaylistCase cases[] = {
        {"plain name", "short tone.wav\r\n", L"short tone.wav"},
        {"no line end", "short tone.wav", L"short tone.wav"},
        {"relative folder", "Sub Dir\\deep tone.wav\r\n", L"Sub Dir\\deep tone.wav"},
        {"forward slashes", "Sub Dir/deep tone.wav\n", L"Sub Dir\\deep tone.wav"},
        {"dot dot", "Sub Dir\\..\\short tone.wav", L"short tone.wav"},
        {"absolute", absolute + "\r\n", L"short tone.wav"},
        {"comments and blanks", "#EXTM3U\r\n\r\n  \r\n#EXTINF:1,Tone\r\n  short tone.wav  \r\n",
         L"short tone.wav"},
        {"byte-order mark", bom + "#EXTM3U\r\nSub Dir\\deep tone.wav\r\n",
         L"Sub Dir\\deep tone.wav"},
        {"UTF-8 name", bom + "M\xC3\xA9lodie.wav\r\n", L"M\xE9lodie.wav"},
        {"ANSI name", "M\xE9lodie.wav\r\n", L"M\xE9lodie.wav"},
        {"only the first entry", "short tone.wav\r\nmissing.wav\r\n", L"short tone.wav"},
        {"names a playlist", "other.m3u\r\n", nullptr},
        {"missing target", "missing.wav\r\n", nullptr},
        {"missing target after comments", "#EXTM3U\r\nmissing.wav\r\nshort tone.wav\r\n", nullptr},
        {"empty target", "empty.wav\r\n", nullptr},
        {"empty playlist", "", nullptr},
        {"only a byte-order mark", bom, nullptr},
        {"only comments", "#EXTM3U\r\n#EXTINF:1,Tone\r\n", nullptr},
        {"names a folder", "Sub Dir\r\n", nullptr},
    };
    for (const auto& c : cases) {
        test::WriteFileBytes(music + L"list.m3u", c.playlist);
        player.SetFileName(music + L"list.m3u");
        const std::wstring error = OpenError(player);
        if (c.expected) {
            EXPECT_EQ(error, L"") << c.name;
            EXPECT_EQ(player.OpenedFile(), music + c.expected) << c.name;
            EXPECT_EQ(player.DeviceType(), L"waveaudio") << c.name;
            EXPECT_NE(player.Mode(), MediaMode::NotOpen) << c.name;
        } else {
            EXPECT_NE(error, L"") << c.name;
            EXPECT_EQ(player.Mode(), MediaMode::NotOpen) << c.name;
        }
    }
}

// A playlist or its target held by someone else: the error names it and the
// system's reason.
TEST_F(Player, APlaylistThatCannotBeReadSaysWhy) {
    const std::wstring playlist = music + L"held.m3u", target = music + L"short tone.wav";
    test::WriteFileBytes(playlist, "short tone.wav\r\n");
    const std::wstring quoted = L"\"" + playlist + L"\"";
    const struct {
        const char* name;
        std::wstring held;
        std::wstring context;
    } cases[] = {
        {"the playlist", playlist, L"The playlist " + quoted + L" cannot be read"},
        {"its target", target,
         L"The playlist " + quoted + L" names \"" + target + L"\", which cannot be read"},
    };
    player.SetFileName(playlist);
    ASSERT_EQ(OpenError(player), L"") << "the playlist plays while nobody holds a file";
    player.Close();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UniqueFile held(
            CreateFileW(c.held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        EXPECT_EQ(OpenError(player), SystemErrorMessage(c.context, ERROR_SHARING_VIOLATION));
        EXPECT_EQ(player.Mode(), MediaMode::NotOpen);
    }
}

TEST_F(Player, APlaylistPlaysItsTargetToTheEnd) {
    test::WriteFileBytes(music + L"Canon.m3u", "#EXTM3U\r\nshort tone.wav\r\n");
    player.SetFileName(music + L"Canon.m3u");
    player.Open();
    player.Play();
    EXPECT_TRUE(test::PumpUntil([&] { return player.Mode() == MediaMode::Stopped; }, 20000));
}

}  // namespace
