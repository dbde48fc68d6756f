// Whether a certificate chains to a root the machine trusts, for one use, at one
// time: the engine trusts only the local machine's Root store (a root a user or a
// program running as that user added to the current user's store counts for
// nothing), revocation is checked where the chain names distribution points, and
// the chain policy is Authenticode's.
#pragma once

#include <windows.h>
// clang-format off
#include <wincrypt.h>
// clang-format on

#include <string_view>

enum class ChainUse { CodeSigning, TimeStamping };

inline constexpr char kTimeStampingUsage[] = "1.3.6.1.5.5.7.3.8";

// The chain from `certificate` (its intermediates may come from `extra`) at
// `at`, or now when null. Revocation soft-fails: a revoked certificate is refused,
// but one whose status cannot be learnt (no distribution point, offline, a
// server that does not answer in time) is not, since the catalogue's signature
// and hash already bind the file and an offline user must still be able to update.
bool ChainIsTrusted(PCCERT_CONTEXT certificate, HCERTSTORE extra, ChainUse use, const FILETIME* at);

// The chain's error bits that refuse it: all but revocation's "status unknown"
// and "offline".
DWORD RefusingChainErrors(DWORD errorStatus);

// The certificate names the usage in its own extended key usage extension (one
// without the extension would be good for every usage: not for a time stamp).
bool HasUsage(PCCERT_CONTEXT certificate, std::string_view usage);
