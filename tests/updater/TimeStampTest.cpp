// RFC 3161 time stamps: a TSTInfo read from DER made here, tokens taken from the
// stamped fixtures and checked alone, and whole signatures whose certificate
// expired at the end of 2020, held only by a sound stamp.
#include <windows.h>
// clang-format off
#include <wincrypt.h>
// clang-format on

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/updater/TrustFiles.h"
#include "updater/Trust.h"
#include "updater/TimeStamp.h"

namespace {

using trust_files::Fixture;
using trust_files::kOurSubject;
using Bytes = std::vector<unsigned char>;

Bytes Element(unsigned char tag, const Bytes& value) {
    Bytes out = {tag};
    if (value.size() < 0x80) {
        out.push_back(static_cast<unsigned char>(value.size()));
    } else {
        out.push_back(0x82);
        out.push_back(static_cast<unsigned char>(value.size() >> 8));
        out.push_back(static_cast<unsigned char>(value.size()));
    }
    out.insert(out.end(), value.begin(), value.end());
    return out;
}
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// TSTInfo with the imprint's algorithm given as OID content bytes.
Bytes TstInfo(const Bytes& algorithm, const std::string& genTime = "20200601000000Z") {
    const Bytes policy = Element(0x06, {0x2A, 0x03, 0x04});
    const Bytes imprint =
        Element(0x30, Join({Element(0x30, Element(0x06, algorithm)), Element(0x04, Bytes(32, 7))}));
    return Element(0x30, Join({Element(0x02, {1}), policy, imprint, Element(0x02, {0x2A}),
                               Element(0x18, Bytes(genTime.begin(), genTime.end()))}));
}

const Bytes kSha256 = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01};
const Bytes kSha512 = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x03};
const Bytes kSha1 = {0x2B, 0x0E, 0x03, 0x02, 0x1A};
const Bytes kMd5 = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x02, 0x05};

TEST(TimeStampInfoTest, ReadsTheImprintAndTimeOfAnAllowedDigest) {
    auto info = ParseTimeStampInfo(TstInfo(kSha256));
    ASSERT_TRUE(info);
    EXPECT_STREQ(info->imprintAlgorithm, BCRYPT_SHA256_ALGORITHM);
    EXPECT_EQ(info->imprint, Bytes(32, 7));
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&info->time, &st));
    EXPECT_EQ(st.wYear, 2020);
    EXPECT_EQ(st.wMonth, 6);
    EXPECT_TRUE(ParseTimeStampInfo(TstInfo(kSha512)));
    struct Case {
        const char* what;
        Bytes der;
    };
    Bytes cut = TstInfo(kSha256);
    cut.pop_back();
    const Case refused[] = {
        {"an imprint over SHA-1", TstInfo(kSha1)},
        {"an imprint over MD5", TstInfo(kMd5)},
        {"a time without its Z", TstInfo(kSha256, "20200601000000")},
        {"cut short", cut},
        {"empty", {}},
    };
    for (const Case& c : refused) EXPECT_FALSE(ParseTimeStampInfo(c.der)) << c.what;
}

TEST(TimeStampInfoTest, OnlyShaTwoDigestsAreAllowed) {
    const Bytes sha384 = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x02};
    EXPECT_STREQ(StampHashForDer(kSha256), BCRYPT_SHA256_ALGORITHM);
    EXPECT_STREQ(StampHashForDer(sha384), BCRYPT_SHA384_ALGORITHM);
    EXPECT_STREQ(StampHashForDer(kSha512), BCRYPT_SHA512_ALGORITHM);
    EXPECT_EQ(StampHashForDer(kSha1), nullptr);
    EXPECT_EQ(StampHashForDer(kMd5), nullptr);
    EXPECT_EQ(StampHashForDer({}), nullptr);
}

// A SignedData token as DER: the signer identified by key id, its digest
// algorithm given, with signed attributes or without, `signers` times over.
Bytes Token(const Bytes& digest, bool attributes, int signers = 1) {
    const Bytes algorithm = Element(0x30, Element(0x06, digest));
    const Bytes signatureAlgorithm =
        Element(0x30, Element(0x06, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01}));
    Bytes signer = Join({Element(0x02, {3}), Element(0x80, Bytes(20, 1)), algorithm});
    if (attributes) signer = Join({signer, Element(0xA0, Element(0x30, Element(0x06, {0x2A})))});
    signer = Element(0x30, Join({signer, signatureAlgorithm, Element(0x04, Bytes(64, 2))}));
    Bytes infos;
    for (int i = 0; i < signers; ++i) infos = Join({infos, signer});
    const Bytes encapsulated = Element(
        0x30,
        Join({Element(0x06, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x10, 0x01, 0x04}),
              Element(0xA0, Element(0x04, TstInfo(kSha256)))}));
    const Bytes signedData = Element(0x30, Join({Element(0x02, {3}), Element(0x31, algorithm),
                                                 encapsulated, Element(0x31, infos)}));
    return Element(0x30,
                   Join({Element(0x06, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02}),
                         Element(0xA0, signedData)}));
}

TEST(TimeStampTokenTest, TheSignersDigestIsReadFromTheTokensOwnDer) {
    struct Case {
        const char* what;
        Bytes token;
        Bytes digest;
        bool attributes;
    };
    const Case cases[] = {
        {"SHA-1 without signed attributes", Token(kSha1, false), kSha1, false},
        {"MD5 with signed attributes", Token(kMd5, true), kMd5, true},
        {"SHA-256 without", Token(kSha256, false), kSha256, false},
    };
    for (const Case& c : cases) {
        auto signer = ReadTokenSigner(c.token);
        ASSERT_TRUE(signer) << c.what;
        EXPECT_EQ(signer->digestAlgorithm, c.digest) << c.what;
        EXPECT_EQ(signer->signedAttributes, c.attributes) << c.what;
        // Whatever CryptoAPI would make of the rest, such a token never holds
        // unless its signer's digest is allowed.
        FILETIME time{};
        EXPECT_EQ(VerifyTimeStampToken(c.token, Bytes(64, 0), time), Stamp::Invalid) << c.what;
    }
    Bytes cut = Token(kSha256, false);
    cut.resize(cut.size() - 3);
    EXPECT_FALSE(ReadTokenSigner(cut));
    EXPECT_FALSE(ReadTokenSigner(Token(kSha256, false, 2))) << "two signers";
    EXPECT_FALSE(ReadTokenSigner(TstInfo(kSha256))) << "a TSTInfo is no token";
}

// The time-stamp token of a signed fixture and the signature it stamps.
struct StampOf {
    explicit StampOf(const std::wstring& file) {
        DWORD encoding = 0, contentType = 0, formatType = 0;
        HCERTSTORE store = nullptr;
        HCRYPTMSG message = nullptr;
        if (!CryptQueryObject(CERT_QUERY_OBJECT_FILE, file.c_str(),
                              CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                              CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, &contentType,
                              &formatType, &store, &message, nullptr))
            return;
        DWORD size = 0;
        CryptMsgGetParam(message, CMSG_SIGNER_INFO_PARAM, 0, nullptr, &size);
        std::vector<unsigned char> bytes(size);
        if (size && CryptMsgGetParam(message, CMSG_SIGNER_INFO_PARAM, 0, bytes.data(), &size)) {
            const auto& info = *reinterpret_cast<const CMSG_SIGNER_INFO*>(bytes.data());
            signature.assign(info.EncryptedHash.pbData,
                             info.EncryptedHash.pbData + info.EncryptedHash.cbData);
            for (DWORD i = 0; i < info.UnauthAttrs.cAttr; ++i) {
                const CRYPT_ATTRIBUTE& a = info.UnauthAttrs.rgAttr[i];
                if (std::string(a.pszObjId) == "1.3.6.1.4.1.311.3.3.1" && a.cValue == 1)
                    token.assign(a.rgValue[0].pbData, a.rgValue[0].pbData + a.rgValue[0].cbData);
            }
        }
        CryptMsgClose(message);
        CertCloseStore(store, 0);
    }
    Stamp Verify() const {
        FILETIME time{};
        return VerifyTimeStampToken(token, signature, time);
    }
    Bytes token, signature;
};

// Tokens openssl signed again for the fixtures. Wine's CryptMsgControl verifies
// no token without signed attributes, over any digest (measured), so only our
// reading of those tells why they are refused.
TEST(TimeStampTokenTest, TheTokensSignerDigestIsCheckedWithAndWithoutSignedAttributes) {
    struct Case {
        const char* what;
        const wchar_t* file;
        Bytes digest;
        bool attributes;
        Stamp stamp;
    };
    const Case cases[] = {
        {"SHA-256 with signed attributes", L"ExpiredRestamped.exe", kSha256, true, Stamp::Valid},
        {"SHA-1 with signed attributes", L"ExpiredStampSha1.exe", kSha1, true, Stamp::Invalid},
        {"SHA-1 without signed attributes", L"ExpiredStampSha1NoAttributes.exe", kSha1, false,
         Stamp::Invalid},
        {"MD5 without signed attributes", L"ExpiredStampMd5NoAttributes.exe", kMd5, false,
         Stamp::Invalid},
    };
    for (const Case& c : cases) {
        const StampOf stamp(Fixture(c.file));
        ASSERT_FALSE(stamp.token.empty()) << c.what;
        auto signer = ReadTokenSigner(stamp.token);
        ASSERT_TRUE(signer) << c.what;
        EXPECT_EQ(signer->digestAlgorithm, c.digest) << c.what;
        EXPECT_EQ(signer->signedAttributes, c.attributes) << c.what;
        EXPECT_EQ(stamp.Verify(), c.stamp) << c.what;
    }
    auto sha256 = ReadTokenSigner(StampOf(Fixture(L"ExpiredRestampedNoAttributes.exe")).token);
    ASSERT_TRUE(sha256);
    EXPECT_EQ(sha256->digestAlgorithm, kSha256);
    EXPECT_FALSE(sha256->signedAttributes);
}

TEST(TimeStampTokenTest, ATokenHoldsOnlyForItsSignatureAndWhole) {
    StampOf stamp(Fixture(L"ExpiredStamped.exe"));
    ASSERT_FALSE(stamp.token.empty());
    EXPECT_EQ(stamp.Verify(), Stamp::Valid);
    FILETIME time{};
    Bytes otherSignature = stamp.signature;
    otherSignature[0] ^= 1;
    EXPECT_EQ(VerifyTimeStampToken(stamp.token, otherSignature, time), Stamp::Invalid);
    Bytes cut = stamp.token;
    cut.resize(cut.size() / 2);
    EXPECT_EQ(VerifyTimeStampToken(cut, stamp.signature, time), Stamp::Invalid);
    EXPECT_EQ(VerifyTimeStampToken({}, stamp.signature, time), Stamp::Invalid);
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
        {"stamped, then changed", trust_files::Tampered(dir, L"ExpiredStamped.exe"), false},
        {"a stamp made for another signature", Fixture(L"ExpiredWrongImprint.exe"), false},
        {"stamped by an authority no root vouches for", Fixture(L"ExpiredUntrustedStamp.exe"),
         false},
        {"stamped by a certificate without the time-stamping usage",
         Fixture(L"ExpiredStampWithoutUsage.exe"), false},
        {"stamped before the certificate was valid", Fixture(L"ExpiredStampedEarly.exe"), false},
        {"stamped after the certificate expired", Fixture(L"ExpiredStampedLate.exe"), false},
        {"a stamp signed over SHA-1", Fixture(L"ExpiredStampSha1.exe"), false},
        {"a stamp signed over SHA-1 without signed attributes",
         Fixture(L"ExpiredStampSha1NoAttributes.exe"), false},
        {"a stamp signed over MD5 without signed attributes",
         Fixture(L"ExpiredStampMd5NoAttributes.exe"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrustedSignerSubject(c.file), c.trusted ? kOurSubject : L"") << c.what;
}

TEST(TimeStampTest, AStampedCurrentCertificateIsTrusted) {
    EXPECT_EQ(TrustedSignerSubject(Fixture(L"StampedRenewed.exe")), kOurSubject);
}

}  // namespace
