// The trust checks of downloads: the catalogue's signature, file hashes, and the
// programs' Authenticode signatures against the throw-away certificates of the
// test build (the test prefix trusts their root).
#include <windows.h>
// clang-format off
#include <bcrypt.h>
// clang-format on

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Errors.h"
#include "tests/support/TestSupport.h"
#include "updater/Trust.h"

namespace {

std::wstring FixturesDir() {
    std::wstring dir = test::UnixToWindowsPath(test::EnvVar(L"TARVEL_TRUST_FIXTURES"));
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    return dir;
}
std::wstring Fixture(const std::wstring& name) { return FixturesDir() + name; }

// A fresh ECDSA P-256 key pair made with CNG, for signatures the test makes itself.
class TestKey {
public:
    TestKey() {
        BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0);
        BCryptGenerateKeyPair(algorithm_, &key_, 256, 0);
        BCryptFinalizeKeyPair(key_, 0);
    }
    ~TestKey() {
        if (key_) BCryptDestroyKey(key_);
        if (algorithm_) BCryptCloseAlgorithmProvider(algorithm_, 0);
    }
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    // X || Y.
    std::vector<unsigned char> PublicPoint() const {
        ULONG size = 0;
        BCryptExportKey(key_, nullptr, BCRYPT_ECCPUBLIC_BLOB, nullptr, 0, &size, 0);
        std::vector<unsigned char> blob(size);
        BCryptExportKey(key_, nullptr, BCRYPT_ECCPUBLIC_BLOB, blob.data(), size, &size, 0);
        return {blob.begin() + sizeof(BCRYPT_ECCKEY_BLOB), blob.end()};
    }
    // r || s over the SHA-256 of the bytes.
    std::string Sign(const std::string& bytes) const {
        unsigned char digest[32];
        BCRYPT_ALG_HANDLE sha = nullptr;
        BCRYPT_HASH_HANDLE hash = nullptr;
        BCryptOpenAlgorithmProvider(&sha, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
        BCryptCreateHash(sha, &hash, nullptr, 0, nullptr, 0, 0);
        BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                       static_cast<ULONG>(bytes.size()), 0);
        BCryptFinishHash(hash, digest, sizeof(digest), 0);
        BCryptDestroyHash(hash);
        BCryptCloseAlgorithmProvider(sha, 0);
        std::string signature(64, '\0');
        ULONG size = 0;
        BCryptSignHash(key_, nullptr, digest, sizeof(digest),
                       reinterpret_cast<PUCHAR>(signature.data()),
                       static_cast<ULONG>(signature.size()), &size, 0);
        return signature;
    }

private:
    BCRYPT_ALG_HANDLE algorithm_ = nullptr;
    BCRYPT_KEY_HANDLE key_ = nullptr;
};

class CatalogueSignatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        catalogue = test::ReadFileBytes(Fixture(L"Catalogue.ini"));
        signature = test::ReadFileBytes(Fixture(L"Catalogue.ini.sig"));
        ASSERT_FALSE(catalogue.empty());
        ASSERT_EQ(signature.size(), 64u) << "the publisher's tool writes r || s";
    }
    bool Verify(const std::string& catalogueBytes, const std::string& signatureBytes) {
        test::WriteFileBytes(CataloguePath(), catalogueBytes);
        test::WriteFileBytes(SignaturePath(), signatureBytes);
        return VerifyCatalogueSignature(CataloguePath(), SignaturePath());
    }
    std::wstring CataloguePath() const { return dir / L"Update.ini"; }
    std::wstring SignaturePath() const { return dir / L"Update.ini.sig"; }

    test::TempDir dir;
    std::string catalogue, signature;
};

TEST_F(CatalogueSignatureTest, TheBuildsKeyAcceptsWhatThePublishersToolSigned) {
    EXPECT_TRUE(HasCatalogueKey());
    EXPECT_TRUE(Verify(catalogue, signature));
}

TEST_F(CatalogueSignatureTest, RefusesAChangedCatalogueOrSignature) {
    struct Case {
        const char* what;
        std::string catalogue, signature;
    };
    std::string changedByte = catalogue;
    changedByte[changedByte.find("3.4.0.2") + 6] = '9';
    std::string flippedR = signature, flippedS = signature;
    flippedR[5] ^= 1;
    flippedS[40] ^= 0x80;
    std::string swapped = signature.substr(32) + signature.substr(0, 32);
    const Case cases[] = {
        {"one byte of the catalogue changed", changedByte, signature},
        {"a line added to the catalogue", catalogue + "\r\n[Tarvel]\r\nVersion=3.9.9.9\r\n",
         signature},
        {"the catalogue cut short", catalogue.substr(0, catalogue.size() - 1), signature},
        {"an empty catalogue", "", signature},
        {"one bit of r flipped", catalogue, flippedR},
        {"one bit of s flipped", catalogue, flippedS},
        {"r and s swapped", catalogue, swapped},
        {"a signature one byte short", catalogue, signature.substr(0, 63)},
        {"a signature one byte long", catalogue, signature + '\0'},
        {"a DER-sized signature", catalogue, signature + std::string(8, '\0')},
        {"an empty signature file", catalogue, ""},
        {"zeros for r and s", catalogue, std::string(64, '\0')},
    };
    for (const Case& c : cases) EXPECT_FALSE(Verify(c.catalogue, c.signature)) << c.what;
}

TEST_F(CatalogueSignatureTest, RefusesMissingFiles) {
    test::WriteFileBytes(CataloguePath(), catalogue);
    EXPECT_FALSE(VerifyCatalogueSignature(CataloguePath(), dir / L"none.sig"));
    test::WriteFileBytes(SignaturePath(), signature);
    EXPECT_FALSE(VerifyCatalogueSignature(dir / L"none.ini", SignaturePath()));
    // A folder where the signature should be.
    test::CreateFolders(dir / L"folder.sig\\");
    EXPECT_FALSE(VerifyCatalogueSignature(CataloguePath(), dir / L"folder.sig"));
}

TEST_F(CatalogueSignatureTest, AGivenKeyDecides) {
    TestKey ours, theirs;
    const std::string text = "[Updater]\r\nVersion=3.4.0.9\r\n";
    test::WriteFileBytes(CataloguePath(), text);
    test::WriteFileBytes(SignaturePath(), ours.Sign(text));
    const std::vector<unsigned char> ourKey = ours.PublicPoint(), theirKey = theirs.PublicPoint();
    ASSERT_EQ(ourKey.size(), 64u);
    EXPECT_TRUE(VerifyCatalogueSignature(CataloguePath(), SignaturePath(), ourKey));
    EXPECT_FALSE(VerifyCatalogueSignature(CataloguePath(), SignaturePath(), theirKey));
    // The build's own key did not make this signature.
    EXPECT_FALSE(VerifyCatalogueSignature(CataloguePath(), SignaturePath()));

    // A build without a key, and keys of the wrong size or off the curve.
    std::vector<unsigned char> offCurve = ourKey;
    offCurve[63] ^= 1;
    const std::vector<std::vector<unsigned char>> badKeys = {
        {}, {ourKey.begin(), ourKey.end() - 1}, {ourKey.begin(), ourKey.begin() + 32}, offCurve};
    for (const auto& key : badKeys)
        EXPECT_FALSE(VerifyCatalogueSignature(CataloguePath(), SignaturePath(), key))
            << key.size() << " bytes";
}

TEST(FileSha256Test, KnownVectors) {
    struct Case {
        std::string bytes;
        const wchar_t* digest;
    };
    const Case cases[] = {
        {"", L"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         L"248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        // Many read chunks, the last one partial.
        {std::string(1000000, 'a'),
         L"cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        test::WriteFileBytes(dir / L"file", c.bytes);
        EXPECT_EQ(FileSha256(dir / L"file"), c.digest) << c.bytes.size() << " bytes";
    }
}

TEST(FileSha256Test, ThrowsForAFileItCannotReadWithTheSystemsReason) {
    test::TempDir dir;
    test::CreateFolders(dir / L"folder\\");
    test::WriteFileBytes(dir / L"locked", "abc");
    UniqueFile lock(CreateFileW((dir / L"locked").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    const struct {
        std::wstring path;
        DWORD code;
    } cases[] = {{dir / L"missing", ERROR_FILE_NOT_FOUND},
                 {dir / L"folder", ERROR_ACCESS_DENIED},
                 {dir / L"locked", ERROR_SHARING_VIOLATION}};
    for (const auto& c : cases) {
        try {
            FileSha256(c.path);
            ADD_FAILURE() << "no error for " << test::Narrow(c.path);
        } catch (const TarvelError& e) {
            EXPECT_EQ(e.Message(), SystemErrorMessage(L"Cannot read " + c.path, c.code));
        }
    }
}

// The subject our throw-away code-signing certificates carry.
const std::wstring kOurSubject = L"C=DE, O=Tarvel Test Publisher, CN=Tarvel Test Publisher";

// A copy of a signed program with one byte of its code changed after signing.
std::wstring Tampered(const test::TempDir& dir, const std::wstring& signedName = L"Signer.exe") {
    std::string bytes = test::ReadFileBytes(Fixture(signedName));
    const size_t unsignedSize = test::ReadFileBytes(Fixture(L"Unsigned.exe")).size();
    bytes[unsignedSize / 2] ^= 0x01;
    test::WriteFileBytes(dir / (L"Tampered" + signedName), bytes);
    return dir / (L"Tampered" + signedName);
}

TEST(AuthenticodeTest, TrustedSignerSubject) {
    test::TempDir dir;
    struct Case {
        std::wstring file, subject;
    };
    const Case cases[] = {
        {Fixture(L"Signer.exe"), kOurSubject},
        {Fixture(L"Renewed.exe"), kOurSubject},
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
        {"our renewed certificate, same subject", Fixture(L"Renewed.exe"), ours, true},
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
        {"unsigned reference: the hash decides", Fixture(L"Unsigned.exe"), unsignedReference, true},
        {"unsigned reference, tampered file", Tampered(dir), unsignedReference, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTrustedProgram(c.file, c.reference), c.trusted) << c.what;
}

// Our subject's certificate that was valid only during 2020, its signature stamped
// by time-stamping authorities of the dated test root (or not stamped).
TEST(TimeStampTest, AnExpiredCertificateHoldsOnlyThroughASoundStamp) {
    test::TempDir dir;
    struct Case {
        const char* what;
        std::wstring file;
        bool trusted;
    };
    const Case cases[] = {
        {"stamped in mid-2020", Fixture(L"ExpiredStamped.exe"), true},
        {"that stamp signed again by its authority, as the cases below are made",
         Fixture(L"ExpiredRestamped.exe"), true},
        {"not stamped: judged now", Fixture(L"Expired.exe"), false},
        {"stamped, then changed", Tampered(dir, L"ExpiredStamped.exe"), false},
        {"a stamp made for another signature", Fixture(L"ExpiredWrongImprint.exe"), false},
        {"stamped by an authority no root vouches for", Fixture(L"ExpiredUntrustedStamp.exe"),
         false},
        {"stamped by a certificate without the time-stamping usage",
         Fixture(L"ExpiredStampWithoutUsage.exe"), false},
        {"stamped before the certificate was valid", Fixture(L"ExpiredStampedEarly.exe"), false},
        {"stamped after the certificate expired", Fixture(L"ExpiredStampedLate.exe"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrustedSignerSubject(c.file), c.trusted ? kOurSubject : L"") << c.what;
}

TEST(TimeStampTest, AStampedCurrentCertificateIsTrusted) {
    EXPECT_EQ(TrustedSignerSubject(Fixture(L"StampedRenewed.exe")), kOurSubject);
}

// The running Updater's own signature is judged the same way as the download's.
TEST(TimeStampTest, IsTrustedProgramStampsOnBothSides) {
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
        {"a stamped, expired download, the running one current", stamped, Fixture(L"Signer.exe"),
         true},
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
