// Just enough DER to read what CryptoAPI hands out undecoded: a time-stamp
// token's TSTInfo and a certificate's public key. One-byte tags, definite lengths;
// every read is bounded by what is left.
#pragma once

#include <windows.h>

#include <optional>
#include <span>

class DerReader {
public:
    explicit DerReader(std::span<const unsigned char> bytes) : rest_(bytes) {}
    // The value of the next element when its tag is `tag`, which is then read;
    // nothing (and nothing read) otherwise.
    std::optional<std::span<const unsigned char>> Next(unsigned char tag);
    // The same, but the whole element: tag, length and value.
    std::optional<std::span<const unsigned char>> NextElement(unsigned char tag);
    bool AtEnd() const { return rest_.empty(); }

private:
    struct Element {
        size_t header = 0, length = 0;
    };
    std::optional<Element> Peek(unsigned char tag) const;

    std::span<const unsigned char> rest_;
};

// "YYYYMMDDHHMMSS[.fraction]Z", a GeneralizedTime as RFC 3161 gives genTime.
std::optional<FILETIME> ParseGeneralizedTime(std::span<const unsigned char> text);

// The DER SubjectPublicKeyInfo of a DER X.509 certificate (tag and length
// included), as the key's pins are made over; nothing when the certificate does
// not read as one.
std::optional<std::span<const unsigned char>> SubjectPublicKeyInfo(
    std::span<const unsigned char> certificate);
