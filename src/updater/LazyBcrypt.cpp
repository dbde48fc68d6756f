#include "updater/LazyBcrypt.h"

#include "base/LazyImport.h"

namespace bcrypt {
namespace {

constexpr wchar_t kDll[] = L"bcrypt.dll";
// STATUS_PROC_NOT_FOUND (ntstatus.h does not mix with windows.h's own set).
constexpr NTSTATUS kProcNotFound = static_cast<NTSTATUS>(0xC000007AL);

template <typename Fn, typename... Args>
NTSTATUS Call(const LazyImport<Fn>& fn, Args... args) {
    return fn ? fn.get()(args...) : kProcNotFound;
}

}  // namespace

NTSTATUS BCryptOpenAlgorithmProvider(BCRYPT_ALG_HANDLE* algorithm, LPCWSTR id,
                                     LPCWSTR implementation, ULONG flags) {
    static const LazyImport<decltype(::BCryptOpenAlgorithmProvider)> fn{
        kDll, "BCryptOpenAlgorithmProvider"};
    return Call(fn, algorithm, id, implementation, flags);
}

NTSTATUS BCryptCloseAlgorithmProvider(BCRYPT_ALG_HANDLE algorithm, ULONG flags) {
    static const LazyImport<decltype(::BCryptCloseAlgorithmProvider)> fn{
        kDll, "BCryptCloseAlgorithmProvider"};
    return Call(fn, algorithm, flags);
}

NTSTATUS BCryptGetProperty(BCRYPT_HANDLE object, LPCWSTR property, PUCHAR output, ULONG size,
                           ULONG* written, ULONG flags) {
    static const LazyImport<decltype(::BCryptGetProperty)> fn{kDll, "BCryptGetProperty"};
    return Call(fn, object, property, output, size, written, flags);
}

NTSTATUS BCryptCreateHash(BCRYPT_ALG_HANDLE algorithm, BCRYPT_HASH_HANDLE* hash, PUCHAR object,
                          ULONG objectSize, PUCHAR secret, ULONG secretSize, ULONG flags) {
    static const LazyImport<decltype(::BCryptCreateHash)> fn{kDll, "BCryptCreateHash"};
    return Call(fn, algorithm, hash, object, objectSize, secret, secretSize, flags);
}

NTSTATUS BCryptHashData(BCRYPT_HASH_HANDLE hash, PUCHAR input, ULONG size, ULONG flags) {
    static const LazyImport<decltype(::BCryptHashData)> fn{kDll, "BCryptHashData"};
    return Call(fn, hash, input, size, flags);
}

NTSTATUS BCryptFinishHash(BCRYPT_HASH_HANDLE hash, PUCHAR output, ULONG size, ULONG flags) {
    static const LazyImport<decltype(::BCryptFinishHash)> fn{kDll, "BCryptFinishHash"};
    return Call(fn, hash, output, size, flags);
}

NTSTATUS BCryptDestroyHash(BCRYPT_HASH_HANDLE hash) {
    static const LazyImport<decltype(::BCryptDestroyHash)> fn{kDll, "BCryptDestroyHash"};
    return Call(fn, hash);
}

NTSTATUS BCryptImportKeyPair(BCRYPT_ALG_HANDLE algorithm, BCRYPT_KEY_HANDLE importKey,
                             LPCWSTR blobType, BCRYPT_KEY_HANDLE* key, PUCHAR input, ULONG size,
                             ULONG flags) {
    static const LazyImport<decltype(::BCryptImportKeyPair)> fn{kDll, "BCryptImportKeyPair"};
    return Call(fn, algorithm, importKey, blobType, key, input, size, flags);
}

NTSTATUS BCryptDestroyKey(BCRYPT_KEY_HANDLE key) {
    static const LazyImport<decltype(::BCryptDestroyKey)> fn{kDll, "BCryptDestroyKey"};
    return Call(fn, key);
}

NTSTATUS BCryptVerifySignature(BCRYPT_KEY_HANDLE key, VOID* padding, PUCHAR hash, ULONG hashSize,
                               PUCHAR signature, ULONG signatureSize, ULONG flags) {
    static const LazyImport<decltype(::BCryptVerifySignature)> fn{kDll, "BCryptVerifySignature"};
    return Call(fn, key, padding, hash, hashSize, signature, signatureSize, flags);
}

}  // namespace bcrypt
