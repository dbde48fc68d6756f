// What a signed catalogue offers this installation, and why: one UpdateEntry for
// every program whose version is newer and every file that is missing or (by the
// date rule) newer. No window is involved: the form shows the entries, the
// Installer puts them in place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "foundation/IniFile.h"

// The catalogue's section of files that belong to the installation folder itself,
// beside the programs: Tarvel's own screen saver. ("Screen saver" keeps meaning
// the system's screen-saver folder; installed Updaters read the same catalogue.)
inline constexpr wchar_t SectionInstallation[] = L"Installation";

// The catalogue's own section: Serial, which grows with every catalogue the
// publisher signs, Published, when it was made, and Expires, after which it is
// refused (CatalogueFreshness.h). An older signed catalogue replayed by the
// network must not bring older files back.
inline constexpr wchar_t SectionCatalogue[] = L"Catalogue";

// The catalogue's serial: a decimal number above 0, or 0 when it has none (or
// one that is not such a number).
uint64_t CatalogueSerial(const IniFile& catalogue);

// The tags the entries' texts begin with.
namespace UpdateTag {
inline constexpr wchar_t Updater[] = L"[U]";
inline constexpr wchar_t Tarvel[] = L"[E]";
inline constexpr wchar_t Language[] = L"[L]";
inline constexpr wchar_t Music[] = L"[M]";
inline constexpr wchar_t MusicInfo[] = L"[I]";
inline constexpr wchar_t Help[] = L"[H]";
inline constexpr wchar_t ScreenSaver[] = L"[S]";
}  // namespace UpdateTag

// Why an entry is offered. A file whose SHA-256 equals the catalogue's is never
// offered; the date decides only for files that differ.
enum class OfferReason { NewerVersion, Missing, NewerDate };

// Where the installation's files lie, each folder ending in a backslash.
struct InstallationLayout {
    std::wstring appDir, languageDir, musicDir, musicInfoDir, helpDir, screenSaverDir;
    // The running installation's folders (Paths.h).
    static InstallationLayout Current();
};

struct UpdateEntry {
    std::wstring tag;   // one of UpdateTag
    std::wstring name;  // the file's name: the catalogue's key, or a program's FileName
    std::wstring text;  // the list's text: tag and name, or tag, title and offered version
    OfferReason reason = OfferReason::Missing;
    bool optional = true;  // the user may uncheck it
    std::wstring remote;   // below the server's update folder
    std::wstring target;   // the full local path
    std::wstring folder;   // a folder the target needs that may not exist yet, else empty
    std::wstring sha256;   // the catalogue's hash of the file
    std::wstring version;  // a program's or screen saver's Version, which its own
                           // version resource must give
    int64_t expectedSize = 1;
    bool IsProgram() const;
};

// The entry keeps to its category's pins: its name is plain, a program is exactly
// Updater.exe or Tarvel.exe, and every other file is of its category's own kind
// ([L] .ini, [I] .dat, [M] the audio the Music page adds, [S] .scr, whose code
// signature the Installer checks); [H] never, help comes inside a signed release.
// Whoever holds only the catalogue key cannot put a DLL, a script, compiled help
// or a playlist naming another host's files into the installation.
bool KeepsToItsPins(const UpdateEntry& entry);

class CatalogueEvaluator {
public:
    explicit CatalogueEvaluator(InstallationLayout layout) : layout_(std::move(layout)) {}

    // Called with each entry as it is found, in the list's order.
    std::function<void(const UpdateEntry&)> OnEntry;
    // Called with the evaluation's progress, 50 to 100.
    std::function<void(int percent)> OnProgress;
    // Reads an installed program's or screen saver's FileVersion (tests give their own).
    std::function<std::wstring(const std::wstring& path)> ReadVersion;

    // Reports every entry the catalogue offers. A version that does not convert
    // throws TarvelError after the entries found before it were reported.
    void Evaluate(const IniFile& catalogue);
    // The same, collected.
    std::vector<UpdateEntry> EvaluateAll(const IniFile& catalogue);

    // The entry for tag and name as an evaluation that offers it makes it (for a
    // program, name is ignored: its section gives the file).
    UpdateEntry EntryFor(const IniFile& catalogue, const std::wstring& tag,
                         const std::wstring& name) const;

    const InstallationLayout& Layout() const { return layout_; }

private:
    UpdateEntry ProgramEntry(const IniFile& catalogue, const wchar_t* section,
                             const wchar_t* tag) const;
    void AddProgramEntry(const IniFile& catalogue, const wchar_t* section, const wchar_t* tag,
                         const wchar_t* fileName, const wchar_t* defaultTitle);
    void AddFileEntries(const IniFile& catalogue, const wchar_t* section, const wchar_t* tag,
                        bool compareDates);
    UpdateEntry FileEntry(const IniFile& catalogue, const std::wstring& section,
                          const std::wstring& tag, const std::wstring& name) const;
    void Progress(int percent) {
        if (OnProgress) OnProgress(percent);
    }
    void Report(const UpdateEntry& entry) {
        if (OnEntry) OnEntry(entry);
    }
    // Reports the entry when it keeps to its pins (and a screen saver offers a version).
    void ReportPinned(const UpdateEntry& entry);
    bool OffersASaverVersion(const UpdateEntry& entry) const;

    InstallationLayout layout_;
};

inline constexpr wchar_t CatalogueSignatureSuffix[] = L".sig";
inline constexpr uint64_t MaxCatalogueBytes = 1u << 20;
inline constexpr uint64_t MaxSignatureBytes = 4096;
