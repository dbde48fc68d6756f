#include "Trust.h"

#include <windows.h>
// clang-format off
#include <bcrypt.h>
#include <wincrypt.h>
#include <softpub.h>
#include <wintrust.h>
// clang-format on

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "CatalogueKey.h"
#include "Errors.h"
#include "Handles.h"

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

[[noreturn]] void ThrowReadError(const std::wstring& file, DWORD code) {
    throw TarvelError(L"Cannot read " + file + L": " + SystemErrorText(code));
}

UniqueFile OpenForReading(const std::wstring& file) {
    UniqueFile handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!handle) ThrowReadError(file, GetLastError());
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
        if (!ReadFile(input.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr))
            ThrowReadError(file, GetLastError());
        if (read == 0) break;
        if (BCryptHashData(hash.get(), chunk.data(), read, 0) != 0) throw TarvelError(L"SHA-256 failed");
    }
    Digest digest{};
    if (BCryptFinishHash(hash.get(), digest.data(), static_cast<ULONG>(digest.size()), 0) != 0)
        throw TarvelError(L"SHA-256 failed");
    return digest;
}

// The whole file when it holds exactly `size` bytes; empty otherwise (missing,
// unreadable, shorter or longer).
std::vector<unsigned char> ReadExactly(const std::wstring& file, size_t size) {
    UniqueFile input(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER length{};
    if (!input || !GetFileSizeEx(input.get(), &length) || length.QuadPart != static_cast<LONGLONG>(size)) return {};
    std::vector<unsigned char> bytes(size);
    DWORD read = 0;
    if (!ReadFile(input.get(), bytes.data(), static_cast<DWORD>(size), &read, nullptr) || read != size) return {};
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

// The certificate that signed a file's embedded PKCS#7 signature, and the store
// of the certificates that came with it (the chain's intermediates).
struct Signer {
    UniqueStore store;
    UniqueCertificate certificate;
};

Signer EmbeddedSigner(const std::wstring& file) {
    Signer signer;
    UniqueMessage message;
    DWORD encoding = 0, contentType = 0, formatType = 0;
    if (!CryptQueryObject(CERT_QUERY_OBJECT_FILE, file.c_str(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                          CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, &contentType, &formatType,
                          signer.store.put(), message.put(), nullptr))
        return {};
    DWORD size = 0;
    if (!CryptMsgGetParam(message.get(), CMSG_SIGNER_CERT_INFO_PARAM, 0, nullptr, &size) || size == 0) return {};
    std::vector<unsigned char> info(size);
    if (!CryptMsgGetParam(message.get(), CMSG_SIGNER_CERT_INFO_PARAM, 0, info.data(), &size)) return {};
    signer.certificate.reset(CertFindCertificateInStore(signer.store.get(), kEncoding, 0, CERT_FIND_SUBJECT_CERT,
                                                        info.data(), nullptr));
    return signer;
}

enum class Authenticode { Valid, Unsigned, Invalid };

// Wine's WinVerifyTrust checks the signature and the file's hash but not that the
// chain ends in a trusted root; ChainIsTrusted does that part.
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
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    if (status == ERROR_SUCCESS) return Authenticode::Valid;
    if (status == static_cast<LONG>(TRUST_E_NOSIGNATURE)) return Authenticode::Unsigned;
    return Authenticode::Invalid;
}

bool ChainIsTrusted(const Signer& signer) {
    static char codeSigning[] = szOID_PKIX_KP_CODE_SIGNING;
    LPSTR usages[] = {codeSigning};
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof(para);
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    UniqueChain chain;
    if (!CertGetCertificateChain(nullptr, signer.certificate.get(), nullptr, signer.store.get(), &para, 0, nullptr,
                                 chain.put()))
        return false;
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof(policy);
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof(status);
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_BASE, chain.get(), &policy, &status)) return false;
    return status.dwError == 0 && chain.get()->TrustStatus.dwErrorStatus == CERT_TRUST_NO_ERROR;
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
    if (BCryptOpenAlgorithmProvider(algorithm.put(), BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0) != 0) return false;
    UniqueKey key = ImportPublicKey(algorithm.get(), publicKey);
    if (!key) return false;
    return BCryptVerifySignature(key.get(), nullptr, digest.data(), static_cast<ULONG>(digest.size()),
                                 signature.data(), static_cast<ULONG>(signature.size()), 0) == 0;
}

bool VerifyCatalogueSignature(const std::wstring& catalogueFile, const std::wstring& signatureFile) {
    return VerifyCatalogueSignature(catalogueFile, signatureFile, std::span(kCatalogueKey, kCatalogueKeySize));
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
    if (VerifyEmbeddedSignature(file) != Authenticode::Valid) return {};
    Signer signer = EmbeddedSigner(file);
    if (!signer.certificate || !ChainIsTrusted(signer)) return {};
    return SubjectText(signer.certificate.get());
}

bool IsTrustedProgram(const std::wstring& file, const std::wstring& reference) {
    bool referenceExists = GetFileAttributesW(reference.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (referenceExists && VerifyEmbeddedSignature(reference) == Authenticode::Unsigned) return true;
    std::wstring expected = TrustedSignerSubject(reference);
    return !expected.empty() && TrustedSignerSubject(file) == expected;
}
