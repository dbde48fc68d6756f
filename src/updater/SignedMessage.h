// Reading PKCS#7 signed messages through CryptoAPI: an Authenticode signature and
// the RFC 3161 time-stamp token inside it are both one.
#pragma once

#include <string_view>
#include <vector>

#include "updater/LazyCrypt32.h"

inline constexpr DWORD kMessageEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

// A message parameter's bytes; empty when the message has none.
std::vector<unsigned char> MessageParam(HCRYPTMSG message, DWORD type, DWORD index);

// The certificate of the message's first signer, from the given store (the
// message's own certificates).
crypt32::UniqueCertificate FirstSignerCertificate(HCRYPTMSG message, HCERTSTORE store);

// The attribute with that object identifier, or null.
const CRYPT_ATTRIBUTE* FindAttribute(const CRYPT_ATTRIBUTES& attributes, std::string_view oid);
