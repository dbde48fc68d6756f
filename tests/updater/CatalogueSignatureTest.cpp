// The catalogue's detached signature, against what the publisher's tool signed
// with the test build's catalogue key and against keys the test makes itself.
#include <windows.h>
// clang-format off
#include <bcrypt.h>
// clang-format on

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/updater/TrustFiles.h"
#include "updater/Trust.h"

namespace {

using trust_files::Fixture;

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

}  // namespace
