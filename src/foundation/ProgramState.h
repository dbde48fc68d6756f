// What the programs keep between runs that is no setting: each value has a section
// of its own in the settings file and is read and written the moment it is needed,
// never through the settings record, so the options dialog's save (of a record
// read earlier) cannot undo it, and writing it leaves [Settings] alone.
#pragma once

#include <cstdint>
#include <string>

class ProgramState {
public:
    // The settings file of this user (GetSettingsFileName).
    static ProgramState Current();
    explicit ProgramState(std::wstring fileName) : fileName_(std::move(fileName)) {}

    // The newest update catalogue serial the Updater has accepted (0 for none), with
    // the id of the catalogue key that signed it: empty when it was written before
    // serials were kept with their key.
    struct AcceptedSerial {
        uint64_t serial = 0;
        std::wstring keyId;
    };
    AcceptedSerial AcceptedCatalogueSerial() const;
    // Keeps serial as the newest accepted of keyId: when it is newer than the one
    // kept, or the one kept belongs to another key or to none. Throws TarvelError
    // when the file cannot be written.
    void RecordAcceptedCatalogueSerial(uint64_t serial, const std::wstring& keyId) const;

    // The reminder's pause, kept across restarts and logons: until a time in UTC
    // (FILETIME ticks, 100 ns since 1601), or until the user resumes it.
    struct KeptPause {
        enum class Kind { None, Until, UntilResumed };
        Kind kind = Kind::None;
        uint64_t untilUtc = 0;  // Kind::Until only

        bool operator==(const KeptPause&) const = default;
    };
    // A value that cannot be read is no pause; never throws.
    KeptPause Pause() const;
    // Written at once; Kind::None empties the value. Throws TarvelError when the
    // file cannot be written.
    void RecordPause(const KeptPause& pause) const;

private:
    std::wstring fileName_;
};

// A catalogue serial as catalogues and the state write it: decimal digits only, at
// most 19 of them (so that they fit); 0 for anything else, which is no serial.
uint64_t SerialFromText(const std::wstring& text);

// The section and keys of the accepted serial ([UpdateCatalogue] Serial, Key).
inline constexpr wchar_t SectionAcceptedCatalogue[] = L"UpdateCatalogue";
inline constexpr wchar_t KeyAcceptedSerial[] = L"Serial";
inline constexpr wchar_t KeyAcceptedSerialKey[] = L"Key";
// The pause's section and key ([Pause] Until): decimal FILETIME ticks in UTC, or
// the word below for a pause until the user resumes.
inline constexpr wchar_t SectionPause[] = L"Pause";
inline constexpr wchar_t KeyPauseUntil[] = L"Until";
inline constexpr wchar_t PauseUntilResumed[] = L"Resume";
