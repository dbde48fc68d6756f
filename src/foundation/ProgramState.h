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

    // The newest update catalogue serial the Updater has accepted; 0 for none.
    uint64_t AcceptedCatalogueSerial() const;
    // Keeps serial as the newest accepted when it is newer; throws TarvelError when
    // the file cannot be written.
    void RecordAcceptedCatalogueSerial(uint64_t serial) const;

private:
    std::wstring fileName_;
};

// A catalogue serial as catalogues and the state write it: decimal digits only, at
// most 19 of them (so that they fit); 0 for anything else, which is no serial.
uint64_t SerialFromText(const std::wstring& text);

// The section and key of the accepted serial ([UpdateCatalogue] Serial).
inline constexpr wchar_t SectionAcceptedCatalogue[] = L"UpdateCatalogue";
inline constexpr wchar_t KeyAcceptedSerial[] = L"Serial";
