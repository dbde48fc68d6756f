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

ProgramState::AcceptedSerial ProgramState::AcceptedCatalogueSerial() const {
    const IniFile file(fileName_);
    return {SerialFromText(file.ReadString(SectionAcceptedCatalogue, KeyAcceptedSerial, L"")),
            file.ReadString(SectionAcceptedCatalogue, KeyAcceptedSerialKey, L"")};
}

void ProgramState::RecordAcceptedCatalogueSerial(uint64_t serial, const std::wstring& keyId) const {
    const AcceptedSerial kept = AcceptedCatalogueSerial();
    if (kept.keyId == keyId && serial <= kept.serial) return;
    const IniFile file(fileName_);
    // The serial before its key: cut off in between, the new serial stands under
    // the old key's id and holds nothing back; the other way round the old key's
    // serial would stand under the new key's id.
    file.WriteString(SectionAcceptedCatalogue, KeyAcceptedSerial, std::to_wstring(serial));
    if (kept.keyId != keyId)
        file.WriteString(SectionAcceptedCatalogue, KeyAcceptedSerialKey, keyId);
}

ProgramState::KeptPause ProgramState::Pause() const {
    const std::wstring value = IniFile(fileName_).ReadString(SectionPause, KeyPauseUntil, L"");
    if (value == PauseUntilResumed) return {KeptPause::Kind::UntilResumed, 0};
    // The same digits as a serial; 0 is no time.
    if (const uint64_t until = SerialFromText(value); until != 0)
        return {KeptPause::Kind::Until, until};
    return {};
}

void ProgramState::RecordPause(const KeptPause& pause) const {
    std::wstring value;
    if (pause.kind == KeptPause::Kind::UntilResumed) value = PauseUntilResumed;
    if (pause.kind == KeptPause::Kind::Until) value = std::to_wstring(pause.untilUtc);
    IniFile(fileName_).WriteString(SectionPause, KeyPauseUntil, value);
}
