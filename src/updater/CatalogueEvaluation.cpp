#include "updater/CatalogueEvaluation.h"

#include <initializer_list>

#include "base/Errors.h"
#include "foundation/FileSystem.h"
#include "foundation/Locations.h"
#include "foundation/Paths.h"
#include "foundation/ProgramState.h"
#include "foundation/VersionResource.h"
#include "updater/CatalogueRules.h"
#include "updater/ProgramIdentity.h"
#include "updater/Trust.h"

InstallationLayout InstallationLayout::Current() {
    return {GetAppDir(),       GetLanguageDir(), GetMusicDir(),
            GetMusicInfoDir(), GetHelpDir(),     GetScreenSaverDir()};
}

namespace {
const wchar_t* CategorySection(const std::wstring& tag) {
    if (tag == UpdateTag::Language) return SectionLanguage;
    if (tag == UpdateTag::Music) return SectionMusic;
    if (tag == UpdateTag::MusicInfo) return SectionMusicInfo;
    if (tag == UpdateTag::Help) return SectionHelp;
    return SectionScreenSaver;
}
}  // namespace

// The installed file's SHA-256 is the catalogue's.
static bool SameFile(const UpdateEntry& entry) {
    if (entry.sha256.empty()) return false;
    try {
        return SameText(FileSha256(entry.target), entry.sha256);
    } catch (const TarvelError&) {
        TraceSwallowedError(L"installed file hash");
        return false;
    }
}

bool UpdateEntry::IsProgram() const {
    return tag == UpdateTag::Updater || tag == UpdateTag::Tarvel;
}

namespace {
bool HasExtension(const std::wstring& name, std::initializer_list<const wchar_t*> extensions) {
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos || dot == 0) return false;
    const std::wstring extension = name.substr(dot);
    for (const wchar_t* allowed : extensions)
        if (SameText(extension, allowed)) return true;
    return false;
}
}  // namespace

bool KeepsToItsPins(const UpdateEntry& entry) {
    if (!IsPlainName(entry.name)) return false;
    if (entry.tag == UpdateTag::Updater) return entry.name == UpdaterFileName;
    if (entry.tag == UpdateTag::Tarvel) return entry.name == TarvelFileName;
    if (entry.tag == UpdateTag::Language) return HasExtension(entry.name, {L".ini"});
    if (entry.tag == UpdateTag::MusicInfo) return HasExtension(entry.name, {L".dat"});
    // Audio alone, as the Music page's Add accepts it: a playlist names other files,
    // and one naming \\host\share would hand that host the user's credentials.
    if (entry.tag == UpdateTag::Music)
        return HasExtension(entry.name, {L".mid", L".midi", L".wav", L".mp3"});
    // A screen saver is a program: the Installer checks its code signature.
    if (entry.tag == UpdateTag::ScreenSaver) return HasExtension(entry.name, {L".scr"});
    // Compiled help carries script that the help viewer runs, and nothing checks
    // its code signature: help comes only inside a signed release.
    return false;
}

void CatalogueEvaluator::Evaluate(const IniFile& catalogue) {
    Progress(40);
    AddProgramEntry(catalogue, SectionUpdater, UpdateTag::Updater, UpdaterFileName, L"Updater");
    Progress(50);
    AddProgramEntry(catalogue, SectionTarvel, UpdateTag::Tarvel, TarvelFileName, L"Tarvel");
    Progress(60);
    AddFileEntries(catalogue, SectionLanguage, UpdateTag::Language, true);
    Progress(70);
    AddFileEntries(catalogue, SectionMusic, UpdateTag::Music, false);
    AddFileEntries(catalogue, SectionMusicInfo, UpdateTag::MusicInfo, true);
    // [Help] of an older catalogue is passed over: help is not installed from a
    // catalogue (KeepsToItsPins), and an entry that can never succeed would show a
    // silent run's window at every check.
    Progress(90);
    AddFileEntries(catalogue, SectionScreenSaver, UpdateTag::ScreenSaver, false);
    // Tarvel's own screen saver lies beside the programs and is kept up to date as they are.
    AddFileEntries(catalogue, SectionInstallation, UpdateTag::ScreenSaver, true);
    Progress(100);
}

std::vector<UpdateEntry> CatalogueEvaluator::EvaluateAll(const IniFile& catalogue) {
    std::vector<UpdateEntry> entries;
    auto keep = OnEntry;
    OnEntry = [&entries](const UpdateEntry& entry) { entries.push_back(entry); };
    try {
        Evaluate(catalogue);
    } catch (...) {
        OnEntry = keep;
        throw;
    }
    OnEntry = keep;
    return entries;
}

void CatalogueEvaluator::ReportPinned(const UpdateEntry& entry) {
    if (!KeepsToItsPins(entry)) {
        // Signed, yet outside what the category may hold: never offered.
        OutputDebugStringW((L"Updater: " + entry.text + L" breaks its category's pins\n").c_str());
        return;
    }
    if (entry.tag == UpdateTag::ScreenSaver && !OffersASaverVersion(entry)) {
        OutputDebugStringW(
            (L"Updater: " + entry.text + L" gives no version, or an older one\n").c_str());
        return;
    }
    Report(entry);
}

// A screen saver is a program: the catalogue gives the version its file must carry
// (the Installer holds it to that), and it is not older than the installed one.
bool CatalogueEvaluator::OffersASaverVersion(const UpdateEntry& entry) const {
    if (!IsFileVersionText(entry.version)) return false;
    if (!FileExists(entry.target)) return true;
    const std::wstring installed =
        ReadVersion ? ReadVersion(entry.target) : ReadFileVersion(entry.target);
    return !IsOlderFileVersion(entry.version, installed);
}

void CatalogueEvaluator::AddProgramEntry(const IniFile& catalogue, const wchar_t* section,
                                         const wchar_t* tag, const wchar_t* fileName,
                                         const wchar_t* defaultTitle) {
    const std::wstring path = layout_.appDir + fileName;
    const std::wstring installed = ReadVersion ? ReadVersion(path) : ReadFileVersion(path);
    const std::wstring offered = catalogue.ReadString(section, L"Version", installed);
    const std::wstring title = catalogue.ReadString(section, L"Title", defaultTitle);
    if (!IsNewerVersion(installed, offered)) return;
    UpdateEntry entry = ProgramEntry(catalogue, section, tag);
    entry.text = tag + title + L" -> " + offered;
    ReportPinned(entry);
}

UpdateEntry CatalogueEvaluator::ProgramEntry(const IniFile& catalogue, const wchar_t* section,
                                             const wchar_t* tag) const {
    UpdateEntry entry;
    entry.tag = tag;
    entry.reason = OfferReason::NewerVersion;
    entry.optional = false;
    // The file the program's section names (its own name when it names none); the
    // hash and size stand in that section.
    entry.name = catalogue.ReadString(
        section, L"FileName",
        std::wstring(tag) == UpdateTag::Updater ? UpdaterFileName : TarvelFileName);
    entry.version = catalogue.ReadString(section, L"Version", L"");
    entry.remote = entry.name;
    entry.target = layout_.appDir + entry.name;
    entry.sha256 = catalogue.ReadString(section, L"SHA256", L"");
    entry.expectedSize = catalogue.ReadInteger(section, L"FileSize", 1);
    return entry;
}

UpdateEntry CatalogueEvaluator::EntryFor(const IniFile& catalogue, const std::wstring& tag,
                                         const std::wstring& name) const {
    if (tag == UpdateTag::Updater || tag == UpdateTag::Tarvel) {
        const bool updater = tag == UpdateTag::Updater;
        UpdateEntry entry = ProgramEntry(catalogue, updater ? SectionUpdater : SectionTarvel,
                                         updater ? UpdateTag::Updater : UpdateTag::Tarvel);
        entry.text = tag + name;
        return entry;
    }
    // A screen saver the installation holds, and the system's folder does not, is the
    // installation's.
    const bool own = tag == UpdateTag::ScreenSaver &&
                     !catalogue.ReadString(SectionInstallation, name, L"").empty();
    const std::wstring section = own ? SectionInstallation : CategorySection(tag);
    UpdateEntry entry = FileEntry(catalogue, section, tag, name);
    entry.expectedSize = catalogue.ReadInteger(section, name, 1);
    return entry;
}

UpdateEntry CatalogueEvaluator::FileEntry(const IniFile& catalogue, const std::wstring& section,
                                          const std::wstring& tag, const std::wstring& name) const {
    UpdateEntry entry;
    entry.tag = tag;
    entry.name = name;
    entry.text = tag + name;
    if (section == SectionInstallation) {
        entry.remote = name;
        entry.target = layout_.appDir + name;
    } else if (tag == UpdateTag::Language) {
        entry.remote = L"Language/" + name;
        entry.target = layout_.languageDir + name;
    } else if (tag == UpdateTag::Music) {
        entry.remote = L"Music/" + name;
        entry.target = layout_.musicDir + name;
    } else if (tag == UpdateTag::MusicInfo) {
        entry.remote = L"Music/Info/" + name;
        entry.target = layout_.musicInfoDir + name;
        entry.folder = layout_.musicInfoDir;
    } else if (tag == UpdateTag::Help) {
        entry.remote = L"Help/" + name + L"/Help.chm";
        entry.target = layout_.helpDir + name + L"\\Help.chm";
        entry.folder = layout_.helpDir + name;
    } else {
        entry.remote = L"Screen Saver/" + name;
        entry.target = layout_.screenSaverDir + name;
    }
    // The hash stands in the section named like the file's key, the size in the
    // category; a screen saver's section also gives its Version.
    entry.sha256 = catalogue.ReadString(name, L"SHA256", L"");
    if (tag == UpdateTag::ScreenSaver) entry.version = catalogue.ReadString(name, L"Version", L"");
    return entry;
}

void CatalogueEvaluator::AddFileEntries(const IniFile& catalogue, const wchar_t* section,
                                        const wchar_t* tag, bool compareDates) {
    const bool installation = std::wstring(section) == SectionInstallation;
    for (const std::wstring& name : catalogue.ReadSectionKeys(section)) {
        // The installation's section holds screen savers only: nothing else of the
        // folder (least of all the programs) is replaced through it.
        if (installation && !(name.size() > 4 && SameText(name.substr(name.size() - 4), L".scr")))
            continue;
        UpdateEntry entry = FileEntry(catalogue, section, tag, name);
        entry.expectedSize = catalogue.ReadInteger(section, name, 1);
        if (!FileExists(entry.target)) {
            entry.reason = OfferReason::Missing;
            entry.optional = true;
            ReportPinned(entry);
        } else if (compareDates) {
            const double modified = ReadModifiedUtc(catalogue.ReadString(name, L"Modified", L""));
            // The same bytes are never offered again, whatever the dates say (a setup
            // program keeps the build's dates, the publisher stamps the publishing time).
            if (IsLaterByOneMs(modified, GetFileDateTimeUtc(entry.target)) && !SameFile(entry)) {
                entry.reason = OfferReason::NewerDate;
                // A newer copy of an installed language is always fetched.
                entry.optional = std::wstring(tag) != UpdateTag::Language;
                ReportPinned(entry);
            }
        }
    }
}

uint64_t CatalogueSerial(const IniFile& catalogue) {
    return SerialFromText(catalogue.ReadString(SectionCatalogue, L"Serial", L""));
}
