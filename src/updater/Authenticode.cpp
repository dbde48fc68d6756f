#include "updater/Authenticode.h"

#include <algorithm>
#include <vector>

#include "CodeSigningKeys.h"
#include "base/Errors.h"
#include "updater/CertificateChain.h"
#include "updater/Der.h"
#include "updater/LazyWintrust.h"
#include "updater/SignedMessage.h"
#include "updater/TimeStamp.h"
#include "updater/Trust.h"

namespace {

enum class Authenticode { Valid, Expired, Unsigned, Invalid };

// Wine's WinVerifyTrust checks the signature and the file's hash but neither that
// the chain ends in a trusted root nor when the certificate was valid (it accepts
// an expired signer, stamped or not): ChainIsTrusted does both. Windows answers
// CERT_E_EXPIRED for an expired signer without a stamp it reads; when the steps
// that check the file's hash and the signature passed, that is Expired, and our
// own reading of the stamp decides.
Authenticode VerifyEmbeddedSignature(HANDLE file, const std::wstring& path) {
    wintrust::FileVerification verification(file, path);
    const LONG status = verification.Status();
    if (status == ERROR_SUCCESS) return Authenticode::Valid;
    if (status == static_cast<LONG>(CERT_E_EXPIRED)) {
        const CRYPT_PROVIDER_DATA* provider = verification.Provider();
        if (provider && provider->padwTrustStepErrors &&
            provider->cdwTrustStepErrors > TRUSTERROR_STEP_FINAL_SIGPROV &&
            provider->padwTrustStepErrors[TRUSTERROR_STEP_FINAL_WVTINIT] == 0 &&
            provider->padwTrustStepErrors[TRUSTERROR_STEP_FINAL_OBJPROV] == 0 &&
            provider->padwTrustStepErrors[TRUSTERROR_STEP_FINAL_SIGPROV] == 0)
            return Authenticode::Expired;
    }
    if (status == static_cast<LONG>(TRUST_E_NOSIGNATURE)) return Authenticode::Unsigned;
    return Authenticode::Invalid;
}

// A file opened for reading, or an empty handle (and a trace) when it cannot be.
UniqueFile TryOpen(const std::wstring& file) {
    try {
        return OpenForReading(file);
    } catch (const TarvelError&) {
        TraceSwallowedError(L"signature check");
        return {};
    }
}

// The certificate that signed a file's embedded PKCS#7 signature, the store of
// the certificates that came with it (the chain's intermediates), and the message
// itself (its signer information holds the time stamp).
struct Signer {
    crypt32::UniqueStore store;
    crypt32::UniqueMessage message;
    crypt32::UniqueCertificate certificate;
};

Signer EmbeddedSigner(const std::wstring& file) {
    Signer signer;
    DWORD encoding = 0, contentType = 0, formatType = 0;
    if (!crypt32::CryptQueryObject(CERT_QUERY_OBJECT_FILE, file.c_str(),
                                   CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                                   CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, &contentType,
                                   &formatType, signer.store.put(), signer.message.put(), nullptr))
        return {};
    signer.certificate = FirstSignerCertificate(signer.message.get(), signer.store.get());
    return signer;
}

std::wstring SubjectText(PCCERT_CONTEXT certificate) {
    CERT_NAME_BLOB* name = &certificate->pCertInfo->Subject;
    // Quoted where a value holds a separator, so that two different names never
    // read the same.
    constexpr DWORD kFormat = CERT_X500_NAME_STR;
    DWORD length = crypt32::CertNameToStrW(kMessageEncoding, name, kFormat, nullptr, 0);
    if (length <= 1) return {};
    std::wstring text(length, L'\0');
    crypt32::CertNameToStrW(kMessageEncoding, name, kFormat, text.data(), length);
    text.resize(length - 1);
    return text;
}

std::optional<Sha256Digest> KeyHash(PCCERT_CONTEXT certificate) {
    auto spki = SubjectPublicKeyInfo(
        std::span<const unsigned char>(certificate->pbCertEncoded, certificate->cbCertEncoded));
    if (!spki) return std::nullopt;
    std::vector<unsigned char> digest = HashBytes(BCRYPT_SHA256_ALGORITHM, *spki);
    Sha256Digest result{};
    if (digest.size() != result.size()) return std::nullopt;
    std::ranges::copy(digest, result.begin());
    return result;
}

// Held open while it is checked, so that what WinVerifyTrust and we read is one file.
std::optional<TrustedSigner> VerifyOpenFile(HANDLE handle, const std::wstring& file) {
    const Authenticode authenticode = VerifyEmbeddedSignature(handle, file);
    if (authenticode != Authenticode::Valid && authenticode != Authenticode::Expired)
        return std::nullopt;
    Signer signer = EmbeddedSigner(file);
    if (!signer.certificate) return std::nullopt;
    std::vector<unsigned char> infoBytes =
        MessageParam(signer.message.get(), CMSG_SIGNER_INFO_PARAM, 0);
    if (infoBytes.empty()) return std::nullopt;
    // A stamp, when there is one, must hold; the chain is then judged at its time,
    // so a signature outlives its certificate. Unstamped: at the current time.
    FILETIME stampTime{};
    const Stamp stamp =
        VerifyTimeStamp(*reinterpret_cast<const CMSG_SIGNER_INFO*>(infoBytes.data()), stampTime);
    if (stamp == Stamp::Invalid) return std::nullopt;
    if (authenticode == Authenticode::Expired && stamp != Stamp::Valid) return std::nullopt;
    if (!ChainIsTrusted(signer.certificate.get(), signer.store.get(), ChainUse::CodeSigning,
                        stamp == Stamp::Valid ? &stampTime : nullptr))
        return std::nullopt;
    std::optional<Sha256Digest> keyHash = KeyHash(signer.certificate.get());
    std::wstring subject = SubjectText(signer.certificate.get());
    if (!keyHash || subject.empty()) return std::nullopt;
    return TrustedSigner{std::move(subject), *keyHash};
}

#ifdef TARVEL_TEST_SEAMS
// A Windows program file (it starts "MZ") that we could read and that carries no
// signature at all.
bool IsReadableUnsignedProgram(HANDLE handle, const std::wstring& file) {
    char magic[2] = {};
    DWORD read = 0;
    if (!ReadFile(handle, magic, sizeof magic, &read, nullptr) || read != sizeof magic ||
        magic[0] != 'M' || magic[1] != 'Z')
        return false;
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) return false;
    return VerifyEmbeddedSignature(handle, file) == Authenticode::Unsigned;
}
#endif

}  // namespace

std::optional<TrustedSigner> VerifyTrustedSigner(const std::wstring& file) {
    UniqueFile handle = TryOpen(file);
    if (!handle) return std::nullopt;
    return VerifyOpenFile(handle.get(), file);
}

bool IsPinnedKey(const Sha256Digest& keyHash, std::span<const Sha256Digest> pins) {
    return std::ranges::find(pins, keyHash) != pins.end();
}

std::span<const Sha256Digest> CodeSigningKeys() { return kCodeSigningKeys; }

std::wstring TrustedSignerSubject(const std::wstring& file) {
    std::optional<TrustedSigner> signer = VerifyTrustedSigner(file);
    return signer ? signer->subject : std::wstring();
}

bool IsTrustedProgram(const std::wstring& file, const std::wstring& reference) {
    // A reference we cannot read is no reason to trust anything.
    UniqueFile referenceHandle = TryOpen(reference);
    if (!referenceHandle) return false;
#ifdef TARVEL_TEST_SEAMS
    // A test build's own programs may be unsigned: the catalogue's hash is the
    // check then. A release always asks for our signature.
    if (IsReadableUnsignedProgram(referenceHandle.get(), reference)) return true;
#endif
    std::optional<TrustedSigner> expected = VerifyOpenFile(referenceHandle.get(), reference);
    if (!expected) return false;
    std::optional<TrustedSigner> signer = VerifyTrustedSigner(file);
    return signer && signer->subject == expected->subject &&
           IsPinnedKey(signer->keyHash, CodeSigningKeys());
}
