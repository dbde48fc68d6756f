#include "reminder/AlertChoice.h"

#include "foundation/FileSystem.h"
#include "foundation/RandomPick.h"
#include "foundation/Shell.h"

AlertChoice::Disk AlertChoice::Disk::System() {
    return {.musicFolders = GetMusicDirs,
            .screenSaverFolder = GetScreenSaverDir,
            .fileExists = FileExists,
            .folderExists = DirectoryExists,
            .filesIn =
                [](const std::wstring& folder) {
                    StringList files;
                    ListFiles(folder, files, L"*.*");
                    return files;
                },
            .screenSavers = ListScreenSavers};
}

AlertChoice::Pick AlertChoice::SystemPick() {
    return [](size_t count) { return static_cast<size_t>(RandomIndex(count)); };
}

AlertChoice::Steps AlertChoice::StepsFor(int alertMethod) {
    switch (alertMethod) {
        case AlertMethods::MonitorOff: return {.monitorOff = true};
        case AlertMethods::Music: return {.music = true};
        case AlertMethods::MusicAndMonitorOff: return {.music = true, .monitorOff = true};
        case AlertMethods::ScreenSaver: return {.screenSaver = true};
        default: return {};
    }
}

AlertChoice::Music AlertChoice::ChooseMusic(const TTarvelSettings& settings) const {
    if (settings.PlayMethod == PlayMethods::Random) return RandomMusic();
    if (!settings.MusicFile.empty())
        for (const std::wstring& folder : disk_.musicFolders()) {
            const std::wstring selected = folder + settings.MusicFile;
            if (disk_.fileExists(selected)) return {.file = selected};
        }
    return RandomMusic();
}

AlertChoice::Music AlertChoice::RandomMusic() const {
    bool anyFolder = false;
    StringList names, paths;
    for (const std::wstring& folder : disk_.musicFolders()) {
        if (!disk_.folderExists(folder)) continue;
        anyFolder = true;
        for (const std::wstring& file : disk_.filesIn(folder)) {
            if (HoldsName(names, file)) continue;
            names.push_back(file);
            paths.push_back(folder + file);
        }
    }
    if (!anyFolder) return {.file = L"", .folderMissing = true};
    if (paths.empty()) return {};
    return {.file = paths[pick_(paths.size())]};
}

std::wstring AlertChoice::ChooseScreenSaver(const TTarvelSettings& settings) const {
    const std::wstring& selected = settings.ScreenSaver;
    if (settings.SSMethod != SSMethods::Random && !selected.empty()) {
        const std::wstring path =
            ExtractFilePath(selected).empty() ? disk_.screenSaverFolder() + selected : selected;
        if (disk_.fileExists(path)) return path;
    }
    const StringList savers = disk_.screenSavers();
    return savers.empty() ? L"" : savers[pick_(savers.size())];
}
