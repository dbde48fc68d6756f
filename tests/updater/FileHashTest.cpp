// File and byte digests: known vectors, reads in chunks, and the system's reason
// when a file cannot be read.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/Handles.h"
#include "tests/support/TestSupport.h"
#include "updater/FileHash.h"
#include "updater/LazyBcrypt.h"
#include "updater/Trust.h"

namespace {

TEST(FileSha256Test, KnownVectors) {
    struct Case {
        std::string bytes;
        const wchar_t* digest;
    };
    const Case cases[] = {
        {"", L"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         L"248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        // Many read chunks, the last one partial.
        {std::string(1000000, 'a'),
         L"cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        test::WriteFileBytes(dir / L"file", c.bytes);
        EXPECT_EQ(FileSha256(dir / L"file"), c.digest) << c.bytes.size() << " bytes";
    }
}

TEST(FileSha256Test, ThrowsForAFileItCannotReadWithTheSystemsReason) {
    test::TempDir dir;
    test::CreateFolders(dir / L"folder\\");
    test::WriteFileBytes(dir / L"locked", "abc");
    UniqueFile lock(CreateFileW((dir / L"locked").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    const struct {
        std::wstring path;
        DWORD code;
    } cases[] = {{dir / L"missing", ERROR_FILE_NOT_FOUND},
                 {dir / L"folder", ERROR_ACCESS_DENIED},
                 {dir / L"locked", ERROR_SHARING_VIOLATION}};
    for (const auto& c : cases) {
        try {
            FileSha256(c.path);
            ADD_FAILURE() << "no error for " << test::Narrow(c.path);
        } catch (const TarvelError& e) {
            EXPECT_EQ(e.Message(), SystemErrorMessage(L"Cannot read " + c.path, c.code));
        }
    }
}

TEST(HashBytesTest, KnownVectorsAndAnAlgorithmTheSystemLacks) {
    const std::string abc = "abc";
    const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(abc.data()),
                                               abc.size());
    EXPECT_EQ(HexText(HashBytes(BCRYPT_SHA256_ALGORITHM, bytes)),
              L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(HexText(HashBytes(BCRYPT_SHA384_ALGORITHM, bytes)),
              L"cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed"
              L"8086072ba1e7cc2358baeca134c825a7");
    EXPECT_TRUE(HashBytes(L"NoSuchHash", bytes).empty());
}

TEST(HashBytesTest, HexText) {
    const unsigned char bytes[] = {0x00, 0x0f, 0xa0, 0xff};
    EXPECT_EQ(HexText(bytes), L"000fa0ff");
    EXPECT_EQ(HexText({}), L"");
}

}  // namespace
