#include "updater/FileHash.h"

#include "base/Errors.h"
#include "updater/LazyBcrypt.h"
#include "updater/Trust.h"

UniqueFile OpenForReading(const std::wstring& file) {
    UniqueFile handle(CreateFileW(file.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    ThrowLastErrorIf(!handle, L"Cannot read " + file);
    return handle;
}

// Read in chunks so that memory stays flat whatever the file's size.
Sha256Digest HashFile(const std::wstring& file) {
    UniqueFile input = OpenForReading(file);
    bcrypt::UniqueAlgorithm algorithm;
    if (bcrypt::BCryptOpenAlgorithmProvider(algorithm.put(), BCRYPT_SHA256_ALGORITHM, nullptr, 0) !=
        0)
        throw TarvelError(L"SHA-256 is not available");
    bcrypt::UniqueHash hash;
    if (bcrypt::BCryptCreateHash(algorithm.get(), hash.put(), nullptr, 0, nullptr, 0, 0) != 0)
        throw TarvelError(L"SHA-256 is not available");
    std::vector<unsigned char> chunk(64 * 1024);
    for (;;) {
        DWORD read = 0;
        ThrowLastErrorIf(
            !ReadFile(input.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr),
            L"Cannot read " + file);
        if (read == 0) break;
        if (bcrypt::BCryptHashData(hash.get(), chunk.data(), read, 0) != 0)
            throw TarvelError(L"SHA-256 failed");
    }
    Sha256Digest digest{};
    if (bcrypt::BCryptFinishHash(hash.get(), digest.data(), static_cast<ULONG>(digest.size()), 0) !=
        0)
        throw TarvelError(L"SHA-256 failed");
    return digest;
}

std::vector<unsigned char> HashBytes(const wchar_t* algorithmName,
                                     std::span<const unsigned char> bytes) {
    bcrypt::UniqueAlgorithm algorithm;
    if (bcrypt::BCryptOpenAlgorithmProvider(algorithm.put(), algorithmName, nullptr, 0) != 0)
        return {};
    DWORD length = 0;
    ULONG written = 0;
    if (bcrypt::BCryptGetProperty(algorithm.get(), BCRYPT_HASH_LENGTH,
                                  reinterpret_cast<PUCHAR>(&length), sizeof(length), &written,
                                  0) != 0)
        return {};
    bcrypt::UniqueHash hash;
    if (bcrypt::BCryptCreateHash(algorithm.get(), hash.put(), nullptr, 0, nullptr, 0, 0) != 0)
        return {};
    std::vector<unsigned char> digest(length);
    if (bcrypt::BCryptHashData(hash.get(), const_cast<PUCHAR>(bytes.data()),
                               static_cast<ULONG>(bytes.size()), 0) != 0 ||
        bcrypt::BCryptFinishHash(hash.get(), digest.data(), length, 0) != 0)
        return {};
    return digest;
}

std::wstring HexText(std::span<const unsigned char> bytes) {
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    text.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

std::wstring FileSha256(const std::wstring& file) { return HexText(HashFile(file)); }
