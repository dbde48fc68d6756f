// Which alert a rest runs, without windows: the steps of the alert method, the
// music piece and the screen saver. The main form asks and carries out the
// answer; a test stands in for the disk and the random pick.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "foundation/Paths.h"
#include "foundation/Settings.h"

class AlertChoice {
public:
    // What the choice looks at on disk, asked only when the answer needs it.
    struct Disk {
        std::function<StringList()> musicFolders;         // each with its backslash
        std::function<std::wstring()> screenSaverFolder;  // with its backslash
        std::function<bool(const std::wstring& path)> fileExists;
        std::function<bool(const std::wstring& path)> folderExists;
        std::function<StringList(const std::wstring& folder)> filesIn;  // names
        std::function<StringList()> screenSavers;                       // paths

        static Disk System();
    };
    // An index below count (count > 0).
    using Pick = std::function<size_t(size_t count)>;
    static Pick SystemPick();

    // The steps of an alert method, in the order the form takes them: music, then
    // the monitor, then the screen saver. An unknown method has none.
    struct Steps {
        bool music = false;
        bool monitorOff = false;
        bool screenSaver = false;
    };

    struct Music {
        std::wstring file;           // empty: nothing to play
        bool folderMissing = false;  // the random pick found no music folder at all
    };

    AlertChoice() : AlertChoice(Disk::System(), SystemPick()) {}
    AlertChoice(Disk disk, Pick pick) : disk_(std::move(disk)), pick_(std::move(pick)) {}

    static Steps StepsFor(int alertMethod);
    // The selected piece from the first music folder that holds it, otherwise one of
    // all the folders' pieces (a name in two folders counts once, the first's).
    Music ChooseMusic(const TTarvelSettings& settings) const;
    // The selected screen saver when it is there (a bare name lives in the
    // screen-saver folder), otherwise one of all listed; empty when there is none.
    std::wstring ChooseScreenSaver(const TTarvelSettings& settings) const;

private:
    Music RandomMusic() const;

    Disk disk_;
    Pick pick_;
};
