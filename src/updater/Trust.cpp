#include "updater/Trust.h"

#include <windows.h>
// clang-format off
#include <bcrypt.h>
#include <wincrypt.h>
#include <softpub.h>
#include <wintrust.h>
// clang-format on

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CatalogueKey.h"
#include "base/Errors.h"
#include "base/Handles.h"

namespace {

void CloseAlgorithm(BCRYPT_ALG_HANDLE h) { BCryptCloseAlgorithmProvider(h, 0); }
void DestroyHash(BCRYPT_HASH_HANDLE h) { BCryptDestroyHash(h); }
void DestroyKey(BCRYPT_KEY_HANDLE h) { BCryptDestroyKey(h); }
void CloseStore(HCERTSTORE h) { CertCloseStore(h, 0); }
void CloseMessage(HCRYPTMSG h) { CryptMsgClose(h); }
void FreeCertificate(PCCERT_CONTEXT h) { CertFreeCertificateContext(h); }
void FreeChain(PCCERT_CHAIN_CONTEXT h) { CertFreeCertificateChain(h); }

using UniqueAlgorithm = UniqueResource<BCRYPT_ALG_HANDLE, CloseAlgorithm>;
using UniqueHash = UniqueResource<BCRYPT_HASH_HANDLE, DestroyHash>;
using UniqueKey = UniqueResource<BCRYPT_KEY_HANDLE, DestroyKey>;
using UniqueStore = UniqueResource<HCERTSTORE, CloseStore>;
using UniqueMessage = UniqueResource<HCRYPTMSG, CloseMessage>;
using UniqueCertificate = UniqueResource<PCCERT_CONTEXT, FreeCertificate>;
using UniqueChain = UniqueResource<PCCERT_CHAIN_CONTEXT, FreeChain>;

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
constexpr size_t kPointSize = 32;  // one P-256 coordinate, and one of r and s

using Digest = std::array<unsigned char, 32>;

UniqueFile OpenForReading(const std::wstring& file) {
    UniqueFile handle(CreateFileW(file.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    ThrowLastErrorIf(!handle, L"Cannot read " + file);
    return handle;
}

// The file's SHA-256, read in chunks so that memory stays flat whatever its size.
Digest HashFile(const std::wstring& file) {
    UniqueFile input = OpenForReading(file);
    UniqueAlgorithm algorithm;
    if (BCryptOpenAlgorithmProvider(algorithm.put(), BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0)
        throw TarvelError(L"SHA-256 is not available");
    UniqueHash hash;
    if (BCryptCreateHash(algorithm.get(), hash.put(), nullptr, 0, nullptr, 0, 0) != 0)
        throw TarvelError(L"SHA-256 is not available");
    std::vector<unsigned char> chunk(64 * 1024);
    for (;;) {
        DWORD read = 0;
        ThrowLastErrorIf(
            !ReadFile(input.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr),
            L"Cannot read " + file);
        if (read == 0) break;
        if (BCryptHashData(hash.get(), chunk.data(), read, 0) != 0)
            throw TarvelError(L"SHA-256 failed");
    }
    Digest digest{};
    if (BCryptFinishHash(hash.get(), digest.data(), static_cast<ULONG>(digest.size()), 0) != 0)
        throw TarvelError(L"SHA-256 failed");
    return digest;
}

// The whole file when it holds exactly `size` bytes; empty otherwise (missing,
// unreadable, shorter or longer).
std::vector<unsigned char> ReadExactly(const std::wstring& file, size_t size) {
    UniqueFile input(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER length{};
    if (!input || !GetFileSizeEx(input.get(), &length) ||
        length.QuadPart != static_cast<LONGLONG>(size))
        return {};
    std::vector<unsigned char> bytes(size);
    DWORD read = 0;
    if (!ReadFile(input.get(), bytes.data(), static_cast<DWORD>(size), &read, nullptr) ||
        read != size)
        return {};
    return bytes;
}

UniqueKey ImportPublicKey(BCRYPT_ALG_HANDLE algorithm, std::span<const unsigned char> point) {
    std::vector<unsigned char> blob(sizeof(BCRYPT_ECCKEY_BLOB) + point.size());
    auto* header = reinterpret_cast<BCRYPT_ECCKEY_BLOB*>(blob.data());
    header->dwMagic = BCRYPT_ECDSA_PUBLIC_P256_MAGIC;
    header->cbKey = kPointSize;
    std::copy(point.begin(), point.end(), blob.begin() + sizeof(BCRYPT_ECCKEY_BLOB));
    UniqueKey key;
    if (BCryptImportKeyPair(algorithm, nullptr, BCRYPT_ECCPUBLIC_BLOB, key.put(), blob.data(),
                            static_cast<ULONG>(blob.size()), 0) != 0)
        return {};
    return key;
}

// The certificate that signed a file's embedded PKCS#7 signature, the store of
// the certificates that came with it (the chain's intermediates), and the message
// itself (its signer information holds the time stamp).
struct Signer {
    UniqueStore store;
    UniqueMessage message;
    UniqueCertificate certificate;
};

// A message parameter's bytes; empty when the message has none.
std::vector<unsigned char> MessageParam(HCRYPTMSG message, DWORD type, DWORD index) {
    DWORD size = 0;
    if (!CryptMsgGetParam(message, type, index, nullptr, &size) || size == 0) return {};
    std::vector<unsigned char> bytes(size);
    if (!CryptMsgGetParam(message, type, index, bytes.data(), &size)) return {};
    bytes.resize(size);
    return bytes;
}

// The certificate of the message's first signer, from the message's own store.
UniqueCertificate FirstSignerCertificate(HCRYPTMSG message, HCERTSTORE store) {
    std::vector<unsigned char> info = MessageParam(message, CMSG_SIGNER_CERT_INFO_PARAM, 0);
    if (info.empty()) return {};
    return UniqueCertificate(CertFindCertificateInStore(store, kEncoding, 0, CERT_FIND_SUBJECT_CERT,
                                                        info.data(), nullptr));
}

Signer EmbeddedSigner(const std::wstring& file) {
    Signer signer;
    DWORD encoding = 0, contentType = 0, formatType = 0;
    if (!CryptQueryObject(CERT_QUERY_OBJECT_FILE, file.c_str(),
                          CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED, CERT_QUERY_FORMAT_FLAG_BINARY,
                          0, &encoding, &contentType, &formatType, signer.store.put(),
                          signer.message.put(), nullptr))
        return {};
    signer.certificate = FirstSignerCertificate(signer.message.get(), signer.store.get());
    return signer;
}

// Just enough DER to read a time-stamp token's TSTInfo: one-byte tags, definite
// lengths. Every read is bounded by what is left.
class DerReader {
public:
    explicit DerReader(std::span<const unsigned char> bytes) : rest_(bytes) {}
    // The value of the next element when its tag is `tag`; nothing otherwise.
    std::optional<std::span<const unsigned char>> Next(unsigned char tag) {
        if (rest_.size() < 2 || rest_[0] != tag) return std::nullopt;
        size_t length = rest_[1], header = 2;
        if (length & 0x80) {
            const size_t count = length & 0x7F;
            if (count == 0 || count > 4 || rest_.size() < 2 + count) return std::nullopt;
            length = 0;
            for (size_t i = 0; i < count; ++i) length = (length << 8) | rest_[2 + i];
            header += count;
        }
        if (rest_.size() - header < length) return std::nullopt;
        std::span<const unsigned char> value = rest_.subspan(header, length);
        rest_ = rest_.subspan(header + length);
        return value;
    }

private:
    std::span<const unsigned char> rest_;
};

struct HashAlgorithm {
    const char* oid;
    std::array<unsigned char, 9> der;  // the OID's content bytes
    const wchar_t* name;
};
// SHA-1 and MD5 are left out on purpose: a stamp over them proves little.
constexpr HashAlgorithm kHashAlgorithms[] = {
    {"2.16.840.1.101.3.4.2.1",
     {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01},
     BCRYPT_SHA256_ALGORITHM},
    {"2.16.840.1.101.3.4.2.2",
     {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x02},
     BCRYPT_SHA384_ALGORITHM},
    {"2.16.840.1.101.3.4.2.3",
     {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x03},
     BCRYPT_SHA512_ALGORITHM},
};

const wchar_t* HashNameForOid(std::string_view oid) {
    for (const HashAlgorithm& a : kHashAlgorithms)
        if (oid == a.oid) return a.name;
    return nullptr;
}
const wchar_t* HashNameForDer(std::span<const unsigned char> oid) {
    for (const HashAlgorithm& a : kHashAlgorithms)
        if (std::ranges::equal(oid, a.der)) return a.name;
    return nullptr;
}

// The digest of some bytes; empty when the algorithm is not available.
std::vector<unsigned char> Hash(const wchar_t* algorithmName,
                                std::span<const unsigned char> bytes) {
    UniqueAlgorithm algorithm;
    if (BCryptOpenAlgorithmProvider(algorithm.put(), algorithmName, nullptr, 0) != 0) return {};
    DWORD length = 0;
    ULONG written = 0;
    if (BCryptGetProperty(algorithm.get(), BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&length),
                          sizeof(length), &written, 0) != 0)
        return {};
    UniqueHash hash;
    if (BCryptCreateHash(algorithm.get(), hash.put(), nullptr, 0, nullptr, 0, 0) != 0) return {};
    std::vector<unsigned char> digest(length);
    if (BCryptHashData(hash.get(), const_cast<PUCHAR>(bytes.data()),
                       static_cast<ULONG>(bytes.size()), 0) != 0 ||
        BCryptFinishHash(hash.get(), digest.data(), length, 0) != 0)
        return {};
    return digest;
}

// "YYYYMMDDHHMMSS[.fraction]Z", as RFC 3161 gives genTime.
std::optional<FILETIME> ParseGeneralizedTime(std::span<const unsigned char> text) {
    if (text.size() < 15 || text.back() != 'Z') return std::nullopt;
    for (size_t i = 0; i < 14; ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    if (text.size() > 15 && text[14] != '.') return std::nullopt;
    auto number = [&](size_t at, size_t digits) {
        WORD value = 0;
        for (size_t i = 0; i < digits; ++i)
            value = static_cast<WORD>(value * 10 + (text[at + i] - '0'));
        return value;
    };
    SYSTEMTIME time{};
    time.wYear = number(0, 4);
    time.wMonth = number(4, 2);
    time.wDay = number(6, 2);
    time.wHour = number(8, 2);
    time.wMinute = number(10, 2);
    time.wSecond = number(12, 2);
    FILETIME result{};
    if (!SystemTimeToFileTime(&time, &result)) return std::nullopt;
    return result;
}

// What a TSTInfo says: the imprint's algorithm and digest, and the time.
struct TimeStampInfo {
    const wchar_t* imprintAlgorithm = nullptr;
    std::vector<unsigned char> imprint;
    FILETIME time{};
};

// TSTInfo ::= SEQUENCE { version, policy, messageImprint, serialNumber, genTime, ... }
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
    info.imprintAlgorithm = HashNameForDer(*algorithm);
    info.imprint.assign(digest->begin(), digest->end());
    auto time = ParseGeneralizedTime(*genTime);
    if (!info.imprintAlgorithm || !time) return std::nullopt;
    info.time = *time;
    return info;
}

// The chain from a certificate to a trusted root, for one usage, at a time (the
// current time when none is given).
bool ChainIsTrusted(PCCERT_CONTEXT certificate, HCERTSTORE extra, const char* usage,
                    const FILETIME* at) {
    std::string usageCopy(usage);
    LPSTR usages[] = {usageCopy.data()};
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof(para);
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    UniqueChain chain;
    FILETIME time{};
    if (at) time = *at;
    if (!CertGetCertificateChain(nullptr, certificate, at ? &time : nullptr, extra, &para, 0,
                                 nullptr, chain.put()))
        return false;
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof(policy);
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof(status);
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_BASE, chain.get(), &policy, &status))
        return false;
    return status.dwError == 0 && chain.get()->TrustStatus.dwErrorStatus == CERT_TRUST_NO_ERROR;
}

// The certificate names the usage in its own extended key usage extension (one
// without the extension would be good for every usage: not for a time stamp).
bool HasUsage(PCCERT_CONTEXT certificate, std::string_view usage) {
    DWORD size = 0;
    if (!CertGetEnhancedKeyUsage(certificate, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG, nullptr,
                                 &size) ||
        size == 0)
        return false;
    std::vector<unsigned char> bytes(size);
    auto* usages = reinterpret_cast<CERT_ENHKEY_USAGE*>(bytes.data());
    if (!CertGetEnhancedKeyUsage(certificate, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG, usages, &size))
        return false;
    for (DWORD i = 0; i < usages->cUsageIdentifier; ++i)
        if (usage == usages->rgpszUsageIdentifier[i]) return true;
    return false;
}

const CRYPT_ATTRIBUTE* FindAttribute(const CRYPT_ATTRIBUTES& attributes, std::string_view oid) {
    for (DWORD i = 0; i < attributes.cAttr; ++i)
        if (oid == attributes.rgAttr[i].pszObjId) return &attributes.rgAttr[i];
    return nullptr;
}

enum class Stamp { None, Valid, Invalid };

constexpr char kRfc3161Attribute[] = "1.3.6.1.4.1.311.3.3.1";
constexpr char kTstInfoContentType[] = "1.2.840.113549.1.9.16.1.4";
constexpr char kTimeStampingUsage[] = "1.3.6.1.5.5.7.3.8";
constexpr char kMessageDigestAttribute[] = "1.2.840.113549.1.9.4";

// An RFC 3161 time stamp on a signer's signature: a token signed by a
// time-stamping authority whose chain (with the time-stamping usage) ends in a
// trusted root at the stamp's time, over the digest of the signer's encrypted
// digest. Sets `time` to the stamp's time when it is valid.
Stamp VerifyTimeStamp(const CMSG_SIGNER_INFO& signerInfo, FILETIME& time) {
    const CRYPT_ATTRIBUTE* attribute = FindAttribute(signerInfo.UnauthAttrs, kRfc3161Attribute);
    if (!attribute) return Stamp::None;
    if (attribute->cValue != 1) return Stamp::Invalid;
    const CRYPT_ATTR_BLOB& token = attribute->rgValue[0];

    UniqueMessage message(CryptMsgOpenToDecode(kEncoding, 0, 0, 0, nullptr, nullptr));
    if (!message || !CryptMsgUpdate(message.get(), token.pbData, token.cbData, TRUE))
        return Stamp::Invalid;
    std::vector<unsigned char> contentType =
        MessageParam(message.get(), CMSG_INNER_CONTENT_TYPE_PARAM, 0);
    contentType.push_back(0);
    if (std::string_view(reinterpret_cast<const char*>(contentType.data())) != kTstInfoContentType)
        return Stamp::Invalid;
    DWORD signers = 0, size = sizeof(signers);
    if (!CryptMsgGetParam(message.get(), CMSG_SIGNER_COUNT_PARAM, 0, &signers, &size) ||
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
    std::vector<unsigned char> expected =
        Hash(info->imprintAlgorithm,
             std::span(signerInfo.EncryptedHash.pbData, signerInfo.EncryptedHash.cbData));
    if (expected.empty() || expected != info->imprint) return Stamp::Invalid;

    // The token's own signature, by the certificate it carries.
    UniqueStore store(CertOpenStore(CERT_STORE_PROV_MSG, kEncoding, 0, 0, message.get()));
    if (!store) return Stamp::Invalid;
    UniqueCertificate authority = FirstSignerCertificate(message.get(), store.get());
    if (!authority ||
        !CryptMsgControl(message.get(), 0, CMSG_CTRL_VERIFY_SIGNATURE, authority.get()->pCertInfo))
        return Stamp::Invalid;
    // With signed attributes the signature covers them, and they carry the
    // TSTInfo's digest: compare it here rather than count on CryptoAPI to.
    std::vector<unsigned char> tokenSignerBytes =
        MessageParam(message.get(), CMSG_SIGNER_INFO_PARAM, 0);
    if (tokenSignerBytes.empty()) return Stamp::Invalid;
    const auto& tokenSigner = *reinterpret_cast<const CMSG_SIGNER_INFO*>(tokenSignerBytes.data());
    if (tokenSigner.AuthAttrs.cAttr != 0) {
        const CRYPT_ATTRIBUTE* digestAttribute =
            FindAttribute(tokenSigner.AuthAttrs, kMessageDigestAttribute);
        const wchar_t* contentAlgorithm = HashNameForOid(tokenSigner.HashAlgorithm.pszObjId);
        if (!digestAttribute || digestAttribute->cValue != 1 || !contentAlgorithm)
            return Stamp::Invalid;
        const CRYPT_ATTR_BLOB& value = digestAttribute->rgValue[0];
        auto digest =
            DerReader(std::span<const unsigned char>(value.pbData, value.cbData)).Next(0x04);
        std::vector<unsigned char> contentDigest = Hash(contentAlgorithm, content);
        if (!digest || contentDigest.empty() || !std::ranges::equal(*digest, contentDigest))
            return Stamp::Invalid;
    }

    if (!HasUsage(authority.get(), kTimeStampingUsage) ||
        !ChainIsTrusted(authority.get(), store.get(), kTimeStampingUsage, &info->time))
        return Stamp::Invalid;
    time = info->time;
    return Stamp::Valid;
}

enum class Authenticode { Valid, Expired, Unsigned, Invalid };

// Wine's WinVerifyTrust checks the signature and the file's hash but neither that
// the chain ends in a trusted root nor when the certificate was valid (it accepts
// an expired signer, stamped or not): ChainIsTrusted does both. Windows answers
// CERT_E_EXPIRED for an expired signer without a stamp it reads; when the steps
// that check the file's hash and the signature passed, that is Expired, and our
// own reading of the stamp decides.
Authenticode VerifyEmbeddedSignature(const std::wstring& file) {
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = file.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    bool onlyTimeFailed = false;
    if (status == static_cast<LONG>(CERT_E_EXPIRED)) {
        const CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(data.hWVTStateData);
        onlyTimeFailed = provider && provider->padwTrustStepErrors &&
                         provider->cdwTrustStepErrors > TRUSTERROR_STEP_FINAL_SIGPROV &&
                         provider->padwTrustStepErrors[TRUSTERROR_STEP_FINAL_WVTINIT] == 0 &&
                         provider->padwTrustStepErrors[TRUSTERROR_STEP_FINAL_OBJPROV] == 0 &&
                         provider->padwTrustStepErrors[TRUSTERROR_STEP_FINAL_SIGPROV] == 0;
    }
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    if (status == ERROR_SUCCESS) return Authenticode::Valid;
    if (onlyTimeFailed) return Authenticode::Expired;
    if (status == static_cast<LONG>(TRUST_E_NOSIGNATURE)) return Authenticode::Unsigned;
    return Authenticode::Invalid;
}

std::wstring SubjectText(PCCERT_CONTEXT certificate) {
    CERT_NAME_BLOB* name = &certificate->pCertInfo->Subject;
    // Quoted where a value holds a separator, so that two different names never
    // read the same.
    constexpr DWORD kFormat = CERT_X500_NAME_STR;
    DWORD length = CertNameToStrW(kEncoding, name, kFormat, nullptr, 0);
    if (length <= 1) return {};
    std::wstring text(length, L'\0');
    CertNameToStrW(kEncoding, name, kFormat, text.data(), length);
    text.resize(length - 1);
    return text;
}

}  // namespace

bool VerifyCatalogueSignature(const std::wstring& catalogueFile, const std::wstring& signatureFile,
                              std::span<const unsigned char> publicKey) {
    if (publicKey.size() != 2 * kPointSize) return false;
    std::vector<unsigned char> signature = ReadExactly(signatureFile, 2 * kPointSize);
    if (signature.empty()) return false;
    Digest digest;
    try {
        digest = HashFile(catalogueFile);
    } catch (const TarvelError&) {
        TraceSwallowedError(L"catalogue hash");
        return false;
    }
    UniqueAlgorithm algorithm;
    if (BCryptOpenAlgorithmProvider(algorithm.put(), BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0) != 0)
        return false;
    UniqueKey key = ImportPublicKey(algorithm.get(), publicKey);
    if (!key) return false;
    return BCryptVerifySignature(key.get(), nullptr, digest.data(),
                                 static_cast<ULONG>(digest.size()), signature.data(),
                                 static_cast<ULONG>(signature.size()), 0) == 0;
}

bool VerifyCatalogueSignature(const std::wstring& catalogueFile,
                              const std::wstring& signatureFile) {
    return VerifyCatalogueSignature(catalogueFile, signatureFile,
                                    std::span(kCatalogueKey, kCatalogueKeySize));
}

bool HasCatalogueKey() { return kCatalogueKeySize != 0; }

std::wstring FileSha256(const std::wstring& file) {
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    for (unsigned char byte : HashFile(file)) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

std::wstring TrustedSignerSubject(const std::wstring& file) {
    const Authenticode authenticode = VerifyEmbeddedSignature(file);
    if (authenticode != Authenticode::Valid && authenticode != Authenticode::Expired) return {};
    Signer signer = EmbeddedSigner(file);
    if (!signer.certificate) return {};
    std::vector<unsigned char> infoBytes =
        MessageParam(signer.message.get(), CMSG_SIGNER_INFO_PARAM, 0);
    if (infoBytes.empty()) return {};
    // A stamp, when there is one, must hold; the chain is then judged at its time,
    // so a signature outlives its certificate. Unstamped: at the current time.
    FILETIME stampTime{};
    const Stamp stamp =
        VerifyTimeStamp(*reinterpret_cast<const CMSG_SIGNER_INFO*>(infoBytes.data()), stampTime);
    if (stamp == Stamp::Invalid) return {};
    if (authenticode == Authenticode::Expired && stamp != Stamp::Valid) return {};
    if (!ChainIsTrusted(signer.certificate.get(), signer.store.get(), szOID_PKIX_KP_CODE_SIGNING,
                        stamp == Stamp::Valid ? &stampTime : nullptr))
        return {};
    return SubjectText(signer.certificate.get());
}

bool IsTrustedProgram(const std::wstring& file, const std::wstring& reference) {
    bool referenceExists = GetFileAttributesW(reference.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (referenceExists && VerifyEmbeddedSignature(reference) == Authenticode::Unsigned)
        return true;
    std::wstring expected = TrustedSignerSubject(reference);
    return !expected.empty() && TrustedSignerSubject(file) == expected;
}
