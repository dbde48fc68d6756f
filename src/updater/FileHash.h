// Digests of files and bytes through CNG: the SHA-256 the catalogue gives each
// file, and the digests a signature or a time stamp is made over.
#pragma once

#include <windows.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "base/Handles.h"

using Sha256Digest = std::array<unsigned char, 32>;

// A file opened for reading while others may still read, write or delete it (so
// a file some other part holds open can be checked); throws TarvelError with the
// system's reason when it cannot be opened.
UniqueFile OpenForReading(const std::wstring& file);

// The SHA-256 of a file's bytes, read in chunks; throws TarvelError when the file
// cannot be read.
Sha256Digest HashFile(const std::wstring& file);

// The digest of some bytes with a CNG algorithm (BCRYPT_SHA256_ALGORITHM, ...);
// empty when the algorithm is not available.
std::vector<unsigned char> HashBytes(const wchar_t* algorithm,
                                     std::span<const unsigned char> bytes);

// Bytes as lower-case hex digits.
std::wstring HexText(std::span<const unsigned char> bytes);
