// RFC 3161 time stamps on an Authenticode signature (Microsoft's unsigned
// attribute 1.3.6.1.4.1.311.3.3.1): read and verified with CryptoAPI and our own
// DER, since Wine's WinVerifyTrust reads no such stamp.
#pragma once

#include <windows.h>
// clang-format off
#include <wincrypt.h>
// clang-format on

#include <optional>
#include <span>
#include <vector>

// The CNG name of a digest algorithm a stamp may rest on (SHA-256, -384, -512),
// by its object identifier's DER content bytes; null for any other (MD5 and
// SHA-1 among them: a stamp over them proves little).
const wchar_t* StampHashForDer(std::span<const unsigned char> oid);

// What a TSTInfo says: the imprint's algorithm and digest, and the time.
struct TimeStampInfo {
    const wchar_t* imprintAlgorithm = nullptr;
    std::vector<unsigned char> imprint;
    FILETIME time{};
};
// TSTInfo ::= SEQUENCE { version, policy, messageImprint, serialNumber, genTime, ... };
// nothing when it does not read as one or its imprint's algorithm is not allowed.
std::optional<TimeStampInfo> ParseTimeStampInfo(std::span<const unsigned char> der);

// What a token's one SignerInfo says of itself, read from its DER: the digest
// algorithm its signature is made over (the OID's content bytes) and whether it
// has signed attributes. Read by us because CryptoAPI's own checks of it differ
// between systems (Wine cannot verify a token without signed attributes at all).
struct TokenSigner {
    std::vector<unsigned char> digestAlgorithm;
    bool signedAttributes = false;
};
// ContentInfo { signedData [0] { SignedData { ..., signerInfos SET { one } } } };
// nothing when it does not read as one or holds other than one signer.
std::optional<TokenSigner> ReadTokenSigner(std::span<const unsigned char> token);

enum class Stamp { None, Valid, Invalid };

// A time-stamp token (DER PKCS#7) over `signature`, the encrypted digest of the
// signer it stamps: signed by a time-stamping authority whose certificate names
// that usage and chains (see ChainIsTrusted) at the stamp's time, with a digest
// algorithm allowed for stamps both for its imprint and for its own signature
// (with or without signed attributes: the signer's digest is checked either way).
// Sets `time` when valid.
Stamp VerifyTimeStampToken(std::span<const unsigned char> token,
                           std::span<const unsigned char> signature, FILETIME& time);

// The stamp on a signer's signature: None without one, else the token's verdict.
Stamp VerifyTimeStamp(const CMSG_SIGNER_INFO& signerInfo, FILETIME& time);
