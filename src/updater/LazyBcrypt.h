// CNG's hashing and signature checks, looked up in bcrypt.dll on first use rather
// than imported, so the DLL is never found through the program's folder at start.
// Each call has the system's signature; a function the system lacks answers
// STATUS_PROC_NOT_FOUND, as a failed call. The handles are released by their owners.
#pragma once

#include <windows.h>
// clang-format off
#include <bcrypt.h>
// clang-format on

#include "base/Handles.h"

namespace bcrypt {

NTSTATUS BCryptOpenAlgorithmProvider(BCRYPT_ALG_HANDLE* algorithm, LPCWSTR id,
                                     LPCWSTR implementation, ULONG flags);
NTSTATUS BCryptCloseAlgorithmProvider(BCRYPT_ALG_HANDLE algorithm, ULONG flags);
NTSTATUS BCryptGetProperty(BCRYPT_HANDLE object, LPCWSTR property, PUCHAR output, ULONG size,
                           ULONG* written, ULONG flags);
NTSTATUS BCryptCreateHash(BCRYPT_ALG_HANDLE algorithm, BCRYPT_HASH_HANDLE* hash, PUCHAR object,
                          ULONG objectSize, PUCHAR secret, ULONG secretSize, ULONG flags);
NTSTATUS BCryptHashData(BCRYPT_HASH_HANDLE hash, PUCHAR input, ULONG size, ULONG flags);
NTSTATUS BCryptFinishHash(BCRYPT_HASH_HANDLE hash, PUCHAR output, ULONG size, ULONG flags);
NTSTATUS BCryptDestroyHash(BCRYPT_HASH_HANDLE hash);
NTSTATUS BCryptImportKeyPair(BCRYPT_ALG_HANDLE algorithm, BCRYPT_KEY_HANDLE importKey,
                             LPCWSTR blobType, BCRYPT_KEY_HANDLE* key, PUCHAR input, ULONG size,
                             ULONG flags);
NTSTATUS BCryptDestroyKey(BCRYPT_KEY_HANDLE key);
NTSTATUS BCryptVerifySignature(BCRYPT_KEY_HANDLE key, VOID* padding, PUCHAR hash, ULONG hashSize,
                               PUCHAR signature, ULONG signatureSize, ULONG flags);

namespace detail {
inline void CloseAlgorithm(BCRYPT_ALG_HANDLE h) { bcrypt::BCryptCloseAlgorithmProvider(h, 0); }
inline void DestroyHash(BCRYPT_HASH_HANDLE h) { bcrypt::BCryptDestroyHash(h); }
inline void DestroyKey(BCRYPT_KEY_HANDLE h) { bcrypt::BCryptDestroyKey(h); }
}  // namespace detail

using UniqueAlgorithm = UniqueResource<BCRYPT_ALG_HANDLE, detail::CloseAlgorithm>;
using UniqueHash = UniqueResource<BCRYPT_HASH_HANDLE, detail::DestroyHash>;
using UniqueKey = UniqueResource<BCRYPT_KEY_HANDLE, detail::DestroyKey>;

}  // namespace bcrypt
