// What makes a download trustworthy: the publisher's signature over the update
// catalogue, each file's SHA-256 as the catalogue gives it, and, for programs,
// an Authenticode signature by one of the publisher's code-signing keys, under
// the running Updater's publisher name. This is what the update engine asks of
// the trust checks (the tests link a stand-in instead); the work lies in
// CatalogueSignature.cpp, FileHash.h, Authenticode.h with CertificateChain.h,
// TimeStamp.h and Der.h.
#pragma once

#include <span>
#include <string>

// The catalogue's detached signature: ECDSA P-256 over the SHA-256 of the file's
// bytes, stored as r || s (64 bytes) in signatureFile, made with the publisher's
// key whose public half is compiled in. False on any mismatch, on a missing or
// malformed signature file, and always in a build without a catalogue key.
bool VerifyCatalogueSignature(const std::wstring& catalogueFile, const std::wstring& signatureFile);
// The same with the public key given as X || Y (64 bytes); false for any other size.
bool VerifyCatalogueSignature(const std::wstring& catalogueFile, const std::wstring& signatureFile,
                              std::span<const unsigned char> publicKey);
// The build carries a catalogue key (without one, every catalogue is refused).
bool HasCatalogueKey();

// The SHA-256 of a file's bytes as 64 lower-case hex digits; throws TarvelError
// when the file cannot be read.
std::wstring FileSha256(const std::wstring& file);

// The subject (the certificate's subject name as text) of a file's valid
// Authenticode signer whose chain ends in a trusted root; empty when the file is
// unsigned, its signature is not valid, or the chain is not trusted. A signature
// with an RFC 3161 time stamp is judged at the stamp's time, so it outlives the
// certificate; the stamp must then hold itself (its authority's signature and
// chain with the time-stamping usage, and its digest of this signature), or the
// file is refused. Without a stamp the chain is judged at the current time.
std::wstring TrustedSignerSubject(const std::wstring& file);

// A downloaded program may be put in place and started: it carries a trusted
// signature whose signer has the same subject as reference's signer (the
// running Updater) and a public key that is one of the code-signing keys compiled
// in (the current and the next, so a certificate renewed with a new key works
// once its key was announced a release ahead). False when reference cannot be
// read or its own signature is not trusted. Only in a test build, a reference
// that was read and carries no signature at all gives true: the catalogue's hash
// is the check then.
bool IsTrustedProgram(const std::wstring& file, const std::wstring& reference);
