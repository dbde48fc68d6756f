// What the trust tests share: the fixtures the build made (TrustFixtures.cmake)
// with the throw-away certificates of the test build (the test prefix trusts
// their roots in the local machine's Root store).
#pragma once

#include <windows.h>

#include <string>

#include "tests/support/TestSupport.h"

namespace trust_files {

inline std::wstring Dir() {
    std::wstring dir = test::UnixToWindowsPath(test::EnvVar(L"TARVEL_TRUST_FIXTURES"));
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    return dir;
}
inline std::wstring Fixture(const std::wstring& name) { return Dir() + name; }

// The subject our throw-away code-signing certificates carry.
inline const std::wstring kOurSubject = L"C=DE, O=Tarvel Test Publisher, CN=Tarvel Test Publisher";

// A copy of a signed program with one byte of its code changed after signing.
inline std::wstring Tampered(const test::TempDir& dir,
                             const std::wstring& signedName = L"Signer.exe") {
    std::string bytes = test::ReadFileBytes(Fixture(signedName));
    const size_t unsignedSize = test::ReadFileBytes(Fixture(L"Unsigned.exe")).size();
    bytes[unsignedSize / 2] ^= 0x01;
    test::WriteFileBytes(dir / (L"Tampered" + signedName), bytes);
    return dir / (L"Tampered" + signedName);
}

}  // namespace trust_files
