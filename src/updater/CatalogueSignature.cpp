// The catalogue's detached signature: ECDSA P-256 over the SHA-256 of its bytes,
// checked with the publisher's public key compiled in (CatalogueKey.h).
#include <algorithm>
#include <vector>

#include "CatalogueKey.h"
#include "base/Errors.h"
#include "updater/FileHash.h"
#include "updater/LazyBcrypt.h"
#include "updater/Trust.h"

namespace {

constexpr size_t kPointSize = 32;  // one P-256 coordinate, and one of r and s

// The whole file when it holds exactly `size` bytes; empty otherwise (missing,
// unreadable, shorter or longer).
std::vector<unsigned char> ReadExactly(const std::wstring& file, size_t size) {
    UniqueFile input(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER length{};
    if (!input || !GetFileSizeEx(input.get(), &length) ||
        length.QuadPart != static_cast<LONGLONG>(size))
        return {};
    std::vector<unsigned char> bytes(size);
    DWORD read = 0;
    if (!ReadFile(input.get(), bytes.data(), static_cast<DWORD>(size), &read, nullptr) ||
        read != size)
        return {};
    return bytes;
}

bcrypt::UniqueKey ImportPublicKey(BCRYPT_ALG_HANDLE algorithm,
                                  std::span<const unsigned char> point) {
    std::vector<unsigned char> blob(sizeof(BCRYPT_ECCKEY_BLOB) + point.size());
    auto* header = reinterpret_cast<BCRYPT_ECCKEY_BLOB*>(blob.data());
    header->dwMagic = BCRYPT_ECDSA_PUBLIC_P256_MAGIC;
    header->cbKey = kPointSize;
    std::copy(point.begin(), point.end(), blob.begin() + sizeof(BCRYPT_ECCKEY_BLOB));
    bcrypt::UniqueKey key;
    if (bcrypt::BCryptImportKeyPair(algorithm, nullptr, BCRYPT_ECCPUBLIC_BLOB, key.put(),
                                    blob.data(), static_cast<ULONG>(blob.size()), 0) != 0)
        return {};
    return key;
}

}  // namespace

bool VerifyCatalogueSignature(const std::wstring& catalogueFile, const std::wstring& signatureFile,
                              std::span<const unsigned char> publicKey) {
    if (publicKey.size() != 2 * kPointSize) return false;
    std::vector<unsigned char> signature = ReadExactly(signatureFile, 2 * kPointSize);
    if (signature.empty()) return false;
    Sha256Digest digest;
    try {
        digest = HashFile(catalogueFile);
    } catch (const TarvelError&) {
        TraceSwallowedError(L"catalogue hash");
        return false;
    }
    bcrypt::UniqueAlgorithm algorithm;
    if (bcrypt::BCryptOpenAlgorithmProvider(algorithm.put(), BCRYPT_ECDSA_P256_ALGORITHM, nullptr,
                                            0) != 0)
        return false;
    bcrypt::UniqueKey key = ImportPublicKey(algorithm.get(), publicKey);
    if (!key) return false;
    return bcrypt::BCryptVerifySignature(key.get(), nullptr, digest.data(),
                                         static_cast<ULONG>(digest.size()), signature.data(),
                                         static_cast<ULONG>(signature.size()), 0) == 0;
}

bool VerifyCatalogueSignature(const std::wstring& catalogueFile,
                              const std::wstring& signatureFile) {
    return VerifyCatalogueSignature(catalogueFile, signatureFile,
                                    std::span(kCatalogueKey, kCatalogueKeySize));
}

bool HasCatalogueKey() { return kCatalogueKeySize != 0; }
