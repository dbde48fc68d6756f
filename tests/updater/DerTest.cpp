// The small DER reader: element by element within bounds, long lengths, the
// whole element when asked, GeneralizedTime, and a certificate's public key as
// openssl writes it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/updater/TrustFiles.h"
#include "updater/Der.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ToBytes(std::span<const unsigned char> span) { return {span.begin(), span.end()}; }
Bytes ToBytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(DerReaderTest, ReadsElementsInTurnAndOnlyWithTheirTag) {
    const Bytes der = {0x02, 0x01, 0x05, 0x04, 0x02, 0xAA, 0xBB, 0x30, 0x00};
    DerReader reader(der);
    EXPECT_FALSE(reader.Next(0x04)) << "the first element is an INTEGER";
    EXPECT_EQ(ToBytes(*reader.Next(0x02)), Bytes{0x05}) << "a refused tag reads nothing";
    EXPECT_EQ(ToBytes(*reader.NextElement(0x04)), (Bytes{0x04, 0x02, 0xAA, 0xBB}));
    auto empty = reader.Next(0x30);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_FALSE(reader.Next(0x30));
}

TEST(DerReaderTest, LongLengthsAndWhatRunsPastTheEnd) {
    Bytes longForm = {0x04, 0x82, 0x01, 0x00};
    longForm.resize(4 + 256, 0x11);
    auto value = DerReader(longForm).Next(0x04);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->size(), 256u);
    struct Case {
        const char* what;
        Bytes der;
    };
    const Case refused[] = {
        {"nothing", {}},
        {"a tag alone", {0x04}},
        {"a value one byte short", {0x04, 0x03, 0x01, 0x02}},
        {"a long length cut short", {0x04, 0x82, 0x01}},
        {"a long length past the end", {0x04, 0x81, 0x05, 0x00}},
        {"an indefinite length", {0x04, 0x80, 0x00, 0x00}},
        {"a length of five bytes", {0x04, 0x85, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(DerReader(c.der).Next(0x04)) << c.what;
        EXPECT_FALSE(DerReader(c.der).NextElement(0x04)) << c.what;
    }
}

TEST(DerTest, GeneralizedTime) {
    const auto time = ParseGeneralizedTime(ToBytes(std::string("20200601123456Z")));
    ASSERT_TRUE(time);
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&*time, &st));
    EXPECT_EQ(st.wYear, 2020);
    EXPECT_EQ(st.wMonth, 6);
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wHour, 12);
    EXPECT_EQ(st.wMinute, 34);
    EXPECT_EQ(st.wSecond, 56);
    EXPECT_TRUE(ParseGeneralizedTime(ToBytes(std::string("20200601123456.123Z"))));
    for (const char* refused : {"20200601123456", "2020060112345Z", "20200601123456+0100",
                                "2020x601123456Z", "20201301123456Z", "20200601123456,1Z"})
        EXPECT_FALSE(ParseGeneralizedTime(ToBytes(std::string(refused)))) << refused;
}

TEST(DerTest, ACertificatesPublicKeyIsWhatOpensslWrites) {
    const std::string certificate = test::ReadFileBytes(trust_files::Fixture(L"certs\\signer.cer"));
    const std::string expected =
        test::ReadFileBytes(trust_files::Fixture(L"certs\\signer.spki.der"));
    ASSERT_FALSE(certificate.empty());
    ASSERT_FALSE(expected.empty());
    const Bytes bytes = ToBytes(certificate);
    auto spki = SubjectPublicKeyInfo(bytes);
    ASSERT_TRUE(spki);
    EXPECT_EQ(ToBytes(*spki), ToBytes(expected));
    // Cut short anywhere, it does not read.
    for (size_t size : {size_t{0}, size_t{10}, bytes.size() / 2, bytes.size() - 1})
        EXPECT_FALSE(SubjectPublicKeyInfo(std::span(bytes).first(size))) << size << " bytes";
    EXPECT_FALSE(SubjectPublicKeyInfo(ToBytes(expected))) << "a public key is no certificate";
}

}  // namespace
