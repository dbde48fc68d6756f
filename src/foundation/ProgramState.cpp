#include "foundation/ProgramState.h"

#include "foundation/IniFile.h"
#include "foundation/Paths.h"

uint64_t SerialFromText(const std::wstring& text) {
    if (text.empty() || text.size() > 19) return 0;
    uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return 0;
        value = value * 10 + static_cast<uint64_t>(c - L'0');
    }
    return value;
}

ProgramState ProgramState::Current() { return ProgramState(GetSettingsFileName()); }

uint64_t ProgramState::AcceptedCatalogueSerial() const {
    return SerialFromText(
        IniFile(fileName_).ReadString(SectionAcceptedCatalogue, KeyAcceptedSerial, L""));
}

void ProgramState::RecordAcceptedCatalogueSerial(uint64_t serial) const {
    if (serial > AcceptedCatalogueSerial())
        IniFile(fileName_).WriteString(SectionAcceptedCatalogue, KeyAcceptedSerial,
                                       std::to_wstring(serial));
}
