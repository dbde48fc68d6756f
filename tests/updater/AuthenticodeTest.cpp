// Programs' Authenticode signatures: the trusted signer's subject, its key among
// the compiled-in pins, and the decision on a download against the running
// Updater's own signature.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Handles.h"
#include "tests/updater/TrustFiles.h"
#include "updater/Authenticode.h"
#include "updater/LazyBcrypt.h"
#include "updater/Trust.h"

namespace {

using trust_files::Fixture;
using trust_files::kOurSubject;
using trust_files::Tampered;

TEST(AuthenticodeTest, TrustedSignerSubject) {
    test::TempDir dir;
    struct Case {
        std::wstring file, subject;
    };
    const Case cases[] = {
        {Fixture(L"Signer.exe"), kOurSubject},
        {Fixture(L"Renewed.exe"), kOurSubject},
        // Chains to the trusted root: only its key tells it from ours.
        {Fixture(L"Rekeyed.exe"), kOurSubject},
        {Fixture(L"Other.exe"), L"C=DE, O=Someone Else, CN=Someone Else"},
        // Quoted: unquoted, this other publisher's name would read like ours.
        {Fixture(L"Lookalike.exe"), L"C=DE, O=\"Tarvel Test Publisher, CN=Tarvel Test Publisher\""},
        {Fixture(L"SelfSigned.exe"), L""},
        {Fixture(L"Unsigned.exe"), L""},
        {Tampered(dir), L""},
        {dir / L"missing.exe", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrustedSignerSubject(c.file), c.subject) << test::Narrow(c.file);
}

// The build pins its signer's key and its renewed certificate's (the next key);
// the digest the build took with openssl is the one read from the signature.
TEST(AuthenticodeTest, TheSignersKeyIsPinnedByTheSha256OfItsPublicKey) {
    const std::string spki = test::ReadFileBytes(Fixture(L"certs\\signer.spki.der"));
    ASSERT_FALSE(spki.empty());
    const std::vector<unsigned char> digest =
        HashBytes(BCRYPT_SHA256_ALGORITHM,
                  std::span(reinterpret_cast<const unsigned char*>(spki.data()), spki.size()));
    ASSERT_EQ(digest.size(), 32u);
    Sha256Digest ours{};
    std::copy(digest.begin(), digest.end(), ours.begin());
    EXPECT_EQ(CodeSigningKeys().size(), 2u);
    EXPECT_TRUE(IsPinnedKey(ours, CodeSigningKeys()));

    const auto signer = VerifyTrustedSigner(Fixture(L"Signer.exe"));
    ASSERT_TRUE(signer);
    EXPECT_EQ(signer->keyHash, ours);
    const auto renewed = VerifyTrustedSigner(Fixture(L"Renewed.exe"));
    const auto rekeyed = VerifyTrustedSigner(Fixture(L"Rekeyed.exe"));
    ASSERT_TRUE(renewed);
    ASSERT_TRUE(rekeyed);
    EXPECT_TRUE(IsPinnedKey(renewed->keyHash, CodeSigningKeys()));
    EXPECT_FALSE(IsPinnedKey(rekeyed->keyHash, CodeSigningKeys()));
    EXPECT_FALSE(IsPinnedKey(ours, {}));
}

TEST(AuthenticodeTest, IsTrustedProgram) {
    test::TempDir dir;
    const std::wstring ours = Fixture(L"Signer.exe"), unsignedReference = Fixture(L"Unsigned.exe");
    struct Case {
        const char* what;
        std::wstring file, reference;
        bool trusted;
    };
    const Case cases[] = {
        {"signed by our certificate", Fixture(L"Signer.exe"), ours, true},
        {"our renewed certificate, with the key announced next", Fixture(L"Renewed.exe"), ours,
         true},
        {"our subject under our root, from a key never announced", Fixture(L"Rekeyed.exe"), ours,
         false},
        {"tampered after signing", Tampered(dir), ours, false},
        {"unsigned", Fixture(L"Unsigned.exe"), ours, false},
        {"another publisher under our root", Fixture(L"Other.exe"), ours, false},
        {"another publisher whose name reads like ours", Fixture(L"Lookalike.exe"), ours, false},
        {"our subject, self-signed", Fixture(L"SelfSigned.exe"), ours, false},
        {"a missing file", dir / L"missing.exe", ours, false},
        {"ours, while the reference is another publisher's", Fixture(L"Signer.exe"),
         Fixture(L"Other.exe"), false},
        {"ours, while the reference's signature is not trusted", Fixture(L"Signer.exe"),
         Fixture(L"SelfSigned.exe"), false},
        {"ours, while the reference is missing", Fixture(L"Signer.exe"), dir / L"missing.exe",
         false},
        // A test build only: a release never trusts an unsigned reference.
        {"unsigned reference: the hash decides", Fixture(L"Unsigned.exe"), unsignedReference, true},
        {"unsigned reference, tampered file", Tampered(dir), unsignedReference, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTrustedProgram(c.file, c.reference), c.trusted) << c.what;
}

// A reference that cannot be read says nothing about its signature: never "unsigned".
TEST(AuthenticodeTest, AReferenceThatCannotBeReadRefusesEveryProgram) {
    test::TempDir dir;
    for (const wchar_t* name : {L"Unsigned.exe", L"Signer.exe"}) {
        const std::wstring reference = dir / (std::wstring(L"Locked") + name);
        test::WriteFileBytes(reference, test::ReadFileBytes(Fixture(name)));
        // Readable, it decides as ever (the unsigned one lets the hash decide).
        EXPECT_TRUE(IsTrustedProgram(Fixture(L"Signer.exe"), reference)) << test::Narrow(name);
        UniqueFile lock(CreateFileW(reference.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(lock);
        EXPECT_FALSE(IsTrustedProgram(Fixture(L"Signer.exe"), reference)) << test::Narrow(name);
        EXPECT_FALSE(IsTrustedProgram(Fixture(L"Unsigned.exe"), reference)) << test::Narrow(name);
    }
}

// The running Updater's own signature is judged the same way as the download's.
TEST(AuthenticodeTest, IsTrustedProgramStampsOnBothSides) {
    const std::wstring stamped = Fixture(L"ExpiredStamped.exe"),
                       unstamped = Fixture(L"Expired.exe");
    struct Case {
        const char* what;
        std::wstring file, reference;
        bool trusted;
    };
    const Case cases[] = {
        {"a renewed download, the running one stamped and expired", Fixture(L"Renewed.exe"),
         stamped, true},
        {"a stamped download whose certificate on our key expired, the running one current",
         Fixture(L"LapsedStamped.exe"), Fixture(L"Signer.exe"), true},
        {"a stamped, expired download from a key not pinned", stamped, Fixture(L"Signer.exe"),
         false},
        {"this build's stamped program, the running one stamped and expired",
         test::DistDir() + L"Updater.exe", stamped, true},
        {"the running one expired without a stamp", Fixture(L"Renewed.exe"), unstamped, false},
        {"an expired download without a stamp", unstamped, Fixture(L"Signer.exe"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTrustedProgram(c.file, c.reference), c.trusted) << c.what;
}

// The programs this build staged are signed like any release.
TEST(AuthenticodeTest, TheBuildSignsItsPrograms) {
    const std::wstring dist = test::DistDir();
    for (const wchar_t* name : {L"Tarvel.exe", L"Updater.exe", L"Tarvel.scr"}) {
        EXPECT_EQ(TrustedSignerSubject(dist + name), kOurSubject) << test::Narrow(name);
        EXPECT_TRUE(IsTrustedProgram(dist + name, Fixture(L"Renewed.exe"))) << test::Narrow(name);
    }
}

}  // namespace
