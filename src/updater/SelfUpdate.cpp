#include "updater/SelfUpdate.h"

#include <windows.h>
#include <shellapi.h>

#include "base/Errors.h"
#include "base/Handles.h"
#include "foundation/FileSystem.h"
#include "foundation/Locations.h"
#include "foundation/Paths.h"
#include "foundation/Shell.h"
#include "updater/CatalogueRules.h"

bool IsSilentRun(const std::wstring& commandLine) {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(commandLine.c_str(), &count);
    if (!args) return false;
    const bool silent = count > 1 && SameText(args[1], L"/silent");
    LocalFree(args);
    return silent;
}

std::string UpdateBatchText() {
    // "move /y" replaces in one step, so a failure leaves the old Updater in place;
    // it fails while the old one is still running, hence the bounded retry.
    static const char* const lines[] = {
        "@echo off",
        "set tries=0",
        ":swap",
        "move /y Updater.exe.tmp Updater.exe >nul 2>&1",
        "if not exist Updater.exe.tmp goto started",
        "set /a tries+=1",
        "if %tries% geq 10 goto done",
        "ping -n 2 127.0.0.1 >nul",
        "goto swap",
        ":started",
        "start \"\" Updater.exe",
        ":done",
        "del Update.bat",
    };
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

void WriteUpdateBatch(const std::wstring& folder) {
    const std::wstring path = folder + UpdateBatchName;
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) ThrowLastError(L"Cannot create file " + path);
    const std::string text = UpdateBatchText();
    WriteStringToStream(file.get(), text.data(), text.size());
}

void StartUpdateBatch(const std::wstring& folder) {
    ThrowLastErrorIf(!StartProgram(L"\"" + GetSystemDir() + L"\\cmd.exe\" /c " + UpdateBatchName,
                                   {.folder = folder, .show = SW_HIDE, .flags = CREATE_NO_WINDOW}),
                     L"Cannot start " + folder + UpdateBatchName);
}

std::vector<std::wstring> LeftoverTemporaries(const InstallationLayout& layout,
                                              const IniFile& lastCatalogue) {
    std::vector<std::wstring> targets{layout.appDir + UpdaterFileName,
                                      layout.appDir + TarvelFileName};
    const CatalogueEvaluator evaluator(layout);
    for (const wchar_t* tag : {UpdateTag::Updater, UpdateTag::Tarvel}) {
        const UpdateEntry entry = evaluator.EntryFor(lastCatalogue, tag, L"");
        if (IsPlainName(entry.name)) targets.push_back(entry.target);
    }
    static const struct {
        const wchar_t* section;
        const wchar_t* tag;
    } categories[] = {{SectionLanguage, UpdateTag::Language},
                      {SectionMusic, UpdateTag::Music},
                      {SectionMusicInfo, UpdateTag::MusicInfo},
                      {SectionHelp, UpdateTag::Help},
                      {SectionScreenSaver, UpdateTag::ScreenSaver},
                      {SectionInstallation, UpdateTag::ScreenSaver}};
    for (const auto& category : categories) {
        for (const std::wstring& name : lastCatalogue.ReadSectionKeys(category.section)) {
            // The installer refuses other names, so it never wrote beside them.
            if (IsPlainName(name))
                targets.push_back(evaluator.EntryFor(lastCatalogue, category.tag, name).target);
        }
    }
    const bool batchWaiting = FileExists(layout.appDir + UpdateBatchName);
    std::vector<std::wstring> names;
    for (const std::wstring& target : targets) {
        const std::wstring name = target + L".tmp";
        if (batchWaiting && SameText(name, layout.appDir + UpdaterFileName + L".tmp")) continue;
        bool seen = false;
        for (const std::wstring& known : names) seen = seen || SameText(known, name);
        if (!seen) names.push_back(name);
    }
    return names;
}

void RemoveLeftoverTemporaries(const InstallationLayout& layout) {
    for (const std::wstring& name :
         LeftoverTemporaries(layout, IniFile(layout.appDir + UpdateFileName)))
        if (FileExists(name))
            TraceLastErrorIf(!DeleteFileW(name.c_str()), L"leftover temporary file");
}
