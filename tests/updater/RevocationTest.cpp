// Revocation, in a prefix of its own for each run: Wine 8 shows a certificate
// revoked the first time a prefix checks it and, from then on, no more (measured;
// removing its URL cache does not bring it back), so a shared prefix would tell
// only once. The distribution points are files beside the fixtures: the test
// root's list names Revoked's certificate and not Listed's; Offline's is missing.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/updater/TrustFiles.h"
#include "updater/Trust.h"

namespace {

using trust_files::Fixture;
using trust_files::kOurSubject;

TEST(RevocationTest, ARevokedCertificateIsRefusedAndAnUnknownStatusIsNot) {
    struct Case {
        const char* what;
        const wchar_t* file;
        bool trusted;
    };
    const Case cases[] = {
        {"listed as revoked", L"Revoked.exe", false},
        {"not in its authority's list", L"Listed.exe", true},
        {"its list cannot be fetched", L"Offline.exe", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrustedSignerSubject(Fixture(c.file)), c.trusted ? kOurSubject : L"") << c.what;
    EXPECT_FALSE(IsTrustedProgram(Fixture(L"Revoked.exe"), Fixture(L"Signer.exe")));
}

}  // namespace
