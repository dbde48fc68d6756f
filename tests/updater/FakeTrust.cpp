#include "tests/updater/FakeTrust.h"

#include <cstdint>
#include <cstdio>

#include "base/Errors.h"
#include "base/Handles.h"
#include "tests/support/TestSupport.h"
#include "updater/Trust.h"

namespace fake_trust {
bool catalogueKey = true;
bool programsTrusted = true;
std::vector<std::pair<std::wstring, std::wstring>> programChecks;
std::function<void(const std::wstring& file)> duringProgramCheck;
std::function<void(const std::wstring& file)> duringCatalogueCheck;
std::function<void(const std::wstring& file)> duringFileHash;

std::string Digest(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    char text[17];
    snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return std::string(text) + text + text + text;
}
}  // namespace fake_trust

namespace {
bool Exists(const std::wstring& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
}  // namespace

bool VerifyCatalogueSignature(const std::wstring& catalogueFile,
                              const std::wstring& signatureFile) {
    // As the real check: a build without the key refuses every catalogue.
    if (!fake_trust::catalogueKey || !Exists(catalogueFile) || !Exists(signatureFile)) return false;
    const bool valid = test::ReadFileBytes(signatureFile) ==
                       fake_trust::Digest(test::ReadFileBytes(catalogueFile));
    if (fake_trust::duringCatalogueCheck) fake_trust::duringCatalogueCheck(catalogueFile);
    return valid;
}

bool HasCatalogueKey() { return fake_trust::catalogueKey; }

std::wstring FileSha256(const std::wstring& file) {
    if (!Exists(file)) throw TarvelError(L"Cannot read " + file);
    if (fake_trust::duringFileHash) fake_trust::duringFileHash(file);
    return test::Widen(fake_trust::Digest(test::ReadFileBytes(file)));
}

std::wstring TrustedSignerSubject(const std::wstring& file) {
    return fake_trust::programsTrusted ? L"CN=Tarvel test publisher" : L"";
}

bool IsTrustedProgram(const std::wstring& file, const std::wstring& reference) {
    fake_trust::programChecks.emplace_back(file, reference);
    if (fake_trust::duringProgramCheck) fake_trust::duringProgramCheck(file);
    return fake_trust::programsTrusted;
}
