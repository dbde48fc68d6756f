// A program's embedded Authenticode signature: checked by WinVerifyTrust (the
// file's hash and the signature), then by our own chain code (see
// CertificateChain.h) at the signature's time stamp (TimeStamp.h) or now, and its
// signer pinned by public key: the SHA-256 of the certificate's
// SubjectPublicKeyInfo must be one of the code-signing keys compiled in
// (CodeSigningKeys.h: the current key and the one announced next).
#pragma once

#include <optional>
#include <span>
#include <string>

#include "updater/FileHash.h"

struct TrustedSigner {
    std::wstring subject;  // the certificate's subject name as text, quoted where needed
    Sha256Digest keyHash;  // SHA-256 of its DER SubjectPublicKeyInfo
};

// The file's signer when its signature is valid and its chain trusted (see
// TrustedSignerSubject in Trust.h); nothing otherwise.
std::optional<TrustedSigner> VerifyTrustedSigner(const std::wstring& file);

// The key hash is one of the pins.
bool IsPinnedKey(const Sha256Digest& keyHash, std::span<const Sha256Digest> pins);
// The pins this build carries.
std::span<const Sha256Digest> CodeSigningKeys();
