#include "updater/TimeStamp.h"

#include <algorithm>
#include <array>
#include <string>

#include "updater/CertificateChain.h"
#include "updater/Der.h"
#include "updater/FileHash.h"
#include "updater/SignedMessage.h"

namespace {

struct HashAlgorithm {
    std::array<unsigned char, 9> der;  // the OID's content bytes
    const wchar_t* name;
};
// 2.16.840.1.101.3.4.2.1, .2 and .3.
// clang-format off
constexpr HashAlgorithm kHashAlgorithms[] = {
    {{0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01}, BCRYPT_SHA256_ALGORITHM},
    {{0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x02}, BCRYPT_SHA384_ALGORITHM},
    {{0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x03}, BCRYPT_SHA512_ALGORITHM},
};
// clang-format on

constexpr char kRfc3161Attribute[] = "1.3.6.1.4.1.311.3.3.1";
constexpr char kTstInfoContentType[] = "1.2.840.113549.1.9.16.1.4";
constexpr char kMessageDigestAttribute[] = "1.2.840.113549.1.9.4";

}  // namespace

const wchar_t* StampHashForDer(std::span<const unsigned char> oid) {
    for (const HashAlgorithm& a : kHashAlgorithms)
        if (std::ranges::equal(oid, a.der)) return a.name;
    return nullptr;
}

std::optional<TokenSigner> ReadTokenSigner(std::span<const unsigned char> token) {
    constexpr unsigned char kSequence = 0x30, kSet = 0x31, kInteger = 0x02, kOid = 0x06,
                            kExplicit0 = 0xA0, kImplicit1 = 0xA1, kKeyId = 0x80;
    auto contentInfo = DerReader(token).Next(kSequence);
    if (!contentInfo) return std::nullopt;
    DerReader info(*contentInfo);
    auto wrapped = info.Next(kOid) ? info.Next(kExplicit0) : std::nullopt;
    auto signedData = wrapped ? DerReader(*wrapped).Next(kSequence) : std::nullopt;
    if (!signedData) return std::nullopt;
    // version, digestAlgorithms, encapContentInfo, [0] certificates, [1] crls, signerInfos
    DerReader fields(*signedData);
    if (!fields.Next(kInteger) || !fields.Next(kSet) || !fields.Next(kSequence))
        return std::nullopt;
    fields.Next(kExplicit0);
    fields.Next(kImplicit1);
    auto signerInfos = fields.Next(kSet);
    if (!signerInfos) return std::nullopt;
    DerReader signers(*signerInfos);
    auto signerInfo = signers.Next(kSequence);
    if (!signerInfo || !signers.AtEnd()) return std::nullopt;
    // SignerInfo ::= SEQUENCE { version, sid (issuerAndSerialNumber or [0] keyId),
    // digestAlgorithm, [0] signedAttrs OPTIONAL, signatureAlgorithm, signature, ... }
    DerReader signer(*signerInfo);
    if (!signer.Next(kInteger) || (!signer.Next(kSequence) && !signer.Next(kKeyId)))
        return std::nullopt;
    auto digestAlgorithm = signer.Next(kSequence);
    if (!digestAlgorithm) return std::nullopt;
    DerReader algorithm(*digestAlgorithm);
    TokenSigner result;
    if (auto oid = algorithm.Next(kOid))
        result.digestAlgorithm.assign(oid->begin(), oid->end());
    else
        return std::nullopt;
    result.signedAttributes = signer.Next(kExplicit0).has_value();
    return result;
}

std::optional<TimeStampInfo> ParseTimeStampInfo(std::span<const unsigned char> der) {
    auto body = DerReader(der).Next(0x30);
    if (!body) return std::nullopt;
    DerReader fields(*body);
    auto imprintSequence =
        (fields.Next(0x02) && fields.Next(0x06)) ? fields.Next(0x30) : std::nullopt;
    if (!imprintSequence) return std::nullopt;
    DerReader imprint(*imprintSequence);
    auto algorithmSequence = imprint.Next(0x30);
    auto digest = imprint.Next(0x04);
    if (!algorithmSequence || !digest) return std::nullopt;
    auto algorithm = DerReader(*algorithmSequence).Next(0x06);
    auto genTime = fields.Next(0x02) ? fields.Next(0x18) : std::nullopt;
    if (!algorithm || !genTime) return std::nullopt;
    TimeStampInfo info;
    info.imprintAlgorithm = StampHashForDer(*algorithm);
    info.imprint.assign(digest->begin(), digest->end());
    auto time = ParseGeneralizedTime(*genTime);
    if (!info.imprintAlgorithm || !time) return std::nullopt;
    info.time = *time;
    return info;
}

Stamp VerifyTimeStampToken(std::span<const unsigned char> token,
                           std::span<const unsigned char> signature, FILETIME& time) {
    // The token's signature is made over a digest of its signer's own choosing,
    // with signed attributes or without: it must be one allowed for stamps either
    // way, and this is checked before CryptoAPI is asked anything.
    const std::optional<TokenSigner> reading = ReadTokenSigner(token);
    const wchar_t* signerAlgorithm = reading ? StampHashForDer(reading->digestAlgorithm) : nullptr;
    if (!signerAlgorithm) return Stamp::Invalid;

    crypt32::UniqueMessage message(
        crypt32::CryptMsgOpenToDecode(kMessageEncoding, 0, 0, 0, nullptr, nullptr));
    if (!message || !crypt32::CryptMsgUpdate(message.get(), token.data(),
                                             static_cast<DWORD>(token.size()), TRUE))
        return Stamp::Invalid;
    std::vector<unsigned char> contentType =
        MessageParam(message.get(), CMSG_INNER_CONTENT_TYPE_PARAM, 0);
    contentType.push_back(0);
    if (std::string_view(reinterpret_cast<const char*>(contentType.data())) != kTstInfoContentType)
        return Stamp::Invalid;
    DWORD signers = 0, size = sizeof(signers);
    if (!crypt32::CryptMsgGetParam(message.get(), CMSG_SIGNER_COUNT_PARAM, 0, &signers, &size) ||
        signers != 1)
        return Stamp::Invalid;
    std::vector<unsigned char> content = MessageParam(message.get(), CMSG_CONTENT_PARAM, 0);
    // Wine gives the content still wrapped in its OCTET STRING; a TSTInfo itself
    // is a SEQUENCE, so the wrapper cannot be mistaken for it.
    DerReader wrapped(content);
    if (auto octets = wrapped.Next(0x04)) content.assign(octets->begin(), octets->end());
    std::optional<TimeStampInfo> info = ParseTimeStampInfo(content);
    if (!info) return Stamp::Invalid;

    // The imprint: the digest of the very signature the stamp vouches for.
    std::vector<unsigned char> expected = HashBytes(info->imprintAlgorithm, signature);
    if (expected.empty() || expected != info->imprint) return Stamp::Invalid;

    // The token's own signature, by the certificate it carries.
    crypt32::UniqueStore store(
        crypt32::CertOpenStore(CERT_STORE_PROV_MSG, kMessageEncoding, 0, 0, message.get()));
    if (!store) return Stamp::Invalid;
    crypt32::UniqueCertificate authority = FirstSignerCertificate(message.get(), store.get());
    if (!authority || !crypt32::CryptMsgControl(message.get(), 0, CMSG_CTRL_VERIFY_SIGNATURE,
                                                authority.get()->pCertInfo))
        return Stamp::Invalid;
    std::vector<unsigned char> tokenSignerBytes =
        MessageParam(message.get(), CMSG_SIGNER_INFO_PARAM, 0);
    if (tokenSignerBytes.empty()) return Stamp::Invalid;
    const auto& tokenSigner = *reinterpret_cast<const CMSG_SIGNER_INFO*>(tokenSignerBytes.data());
    // With signed attributes the signature covers them, and they carry the
    // TSTInfo's digest: compare it here rather than count on CryptoAPI to.
    if (tokenSigner.AuthAttrs.cAttr != 0 || reading->signedAttributes) {
        const CRYPT_ATTRIBUTE* digestAttribute =
            FindAttribute(tokenSigner.AuthAttrs, kMessageDigestAttribute);
        if (!digestAttribute || digestAttribute->cValue != 1) return Stamp::Invalid;
        const CRYPT_ATTR_BLOB& value = digestAttribute->rgValue[0];
        auto digest =
            DerReader(std::span<const unsigned char>(value.pbData, value.cbData)).Next(0x04);
        std::vector<unsigned char> contentDigest = HashBytes(signerAlgorithm, content);
        if (!digest || contentDigest.empty() || !std::ranges::equal(*digest, contentDigest))
            return Stamp::Invalid;
    }

    if (!HasUsage(authority.get(), kTimeStampingUsage) ||
        !ChainIsTrusted(authority.get(), store.get(), ChainUse::TimeStamping, &info->time))
        return Stamp::Invalid;
    time = info->time;
    return Stamp::Valid;
}

Stamp VerifyTimeStamp(const CMSG_SIGNER_INFO& signerInfo, FILETIME& time) {
    const CRYPT_ATTRIBUTE* attribute = FindAttribute(signerInfo.UnauthAttrs, kRfc3161Attribute);
    if (!attribute) return Stamp::None;
    if (attribute->cValue != 1) return Stamp::Invalid;
    const CRYPT_ATTR_BLOB& token = attribute->rgValue[0];
    return VerifyTimeStampToken(std::span<const unsigned char>(token.pbData, token.cbData),
                                std::span<const unsigned char>(signerInfo.EncryptedHash.pbData,
                                                               signerInfo.EncryptedHash.cbData),
                                time);
}
