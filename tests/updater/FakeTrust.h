// A stand-in for the trust checks whose answers the tests control. Its "hash" is
// a digest of the bytes that the tests compute the same way, and a catalogue's
// "signature" is that digest of the catalogue: a wrong one, a missing one or a
// changed catalogue all fail, as with the real keys.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace fake_trust {
std::string Digest(const std::string& bytes);
// What HasCatalogueKey answers: false stands for a build without the publisher's key.
extern bool catalogueKey;
// What IsTrustedProgram answers, and the files it was asked about with their reference.
extern bool programsTrusted;
extern std::vector<std::pair<std::wstring, std::wstring>> programChecks;
// Runs inside VerifyCatalogueSignature with the catalogue, after it was read.
extern std::function<void(const std::wstring& file)> duringCatalogueCheck;
// Runs inside FileSha256 with the file hashed (an Update run hashes each download
// on the window's thread, after its transfer).
extern std::function<void(const std::wstring& file)> duringFileHash;
// Runs inside IsTrustedProgram with the file checked: after its hash, before its move.
extern std::function<void(const std::wstring& file)> duringProgramCheck;
}  // namespace fake_trust
