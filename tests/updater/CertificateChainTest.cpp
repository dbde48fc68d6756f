// Chains: only the local machine's roots count, revocation soft-fails, and the
// chain policy is Authenticode's.
#include <windows.h>
// clang-format off
#include <wincrypt.h>
// clang-format on

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "tests/updater/TrustFiles.h"
#include "updater/CertificateChain.h"
#include "updater/Trust.h"

namespace {

using trust_files::Fixture;
using trust_files::kOurSubject;

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
const wchar_t kUserRoots[] = L"Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\";

// A root put into the current user's Root store the way the test prefix's roots
// go into the local machine's (a serialized certificate under its SHA-1
// thumbprint), and taken out again when the object goes.
class UserRoot {
public:
    explicit UserRoot(const std::string& der) {
        certificate_ = CertCreateCertificateContext(
            kEncoding, reinterpret_cast<const BYTE*>(der.data()), static_cast<DWORD>(der.size()));
        if (!certificate_) return;
        BYTE thumb[20];
        DWORD size = sizeof thumb;
        if (!CertGetCertificateContextProperty(certificate_, CERT_SHA1_HASH_PROP_ID, thumb, &size))
            return;
        static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
        key_ = kUserRoots;
        for (BYTE b : thumb) key_ += {kDigits[b >> 4], kDigits[b & 15]};
        std::vector<BYTE> blob(12);
        const DWORD header[3] = {32, 1, static_cast<DWORD>(der.size())};
        memcpy(blob.data(), header, sizeof header);
        blob.insert(blob.end(), der.begin(), der.end());
        HKEY hkey = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &hkey, nullptr) != ERROR_SUCCESS)
            return;
        UniqueHKey owned(hkey);
        added_ = RegSetValueExW(hkey, L"Blob", 0, REG_BINARY, blob.data(),
                                static_cast<DWORD>(blob.size())) == ERROR_SUCCESS;
    }
    ~UserRoot() {
        if (added_) RegDeleteKeyW(HKEY_CURRENT_USER, key_.c_str());
        if (certificate_) CertFreeCertificateContext(certificate_);
    }
    UserRoot(const UserRoot&) = delete;
    UserRoot& operator=(const UserRoot&) = delete;
    bool Added() const { return added_; }

private:
    PCCERT_CONTEXT certificate_ = nullptr;
    std::wstring key_;
    bool added_ = false;
};

// The chain's error bits for a signed file's signer, built by an engine of the
// current user's stores (what CertGetCertificateChain's default engine trusts).
DWORD CurrentUserChainErrors(const std::wstring& file) {
    DWORD encoding = 0, contentType = 0, formatType = 0;
    HCERTSTORE store = nullptr;
    HCRYPTMSG message = nullptr;
    if (!CryptQueryObject(CERT_QUERY_OBJECT_FILE, file.c_str(),
                          CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED, CERT_QUERY_FORMAT_FLAG_BINARY,
                          0, &encoding, &contentType, &formatType, &store, &message, nullptr))
        return ~DWORD{0};
    DWORD errors = ~DWORD{0};
    DWORD size = 0;
    CryptMsgGetParam(message, CMSG_SIGNER_CERT_INFO_PARAM, 0, nullptr, &size);
    std::vector<BYTE> info(size);
    CERT_CHAIN_ENGINE_CONFIG config{};
    config.cbSize = sizeof(config);
    HCERTCHAINENGINE engine = nullptr;
    if (size && CryptMsgGetParam(message, CMSG_SIGNER_CERT_INFO_PARAM, 0, info.data(), &size) &&
        CertCreateCertificateChainEngine(&config, &engine)) {
        if (PCCERT_CONTEXT signer = CertFindCertificateInStore(
                store, kEncoding, 0, CERT_FIND_SUBJECT_CERT, info.data(), nullptr)) {
            CERT_CHAIN_PARA para{};
            para.cbSize = sizeof(para);
            PCCERT_CHAIN_CONTEXT chain = nullptr;
            if (CertGetCertificateChain(engine, signer, nullptr, store, &para, 0, nullptr,
                                        &chain)) {
                errors = chain->TrustStatus.dwErrorStatus;
                CertFreeCertificateChain(chain);
            }
            CertFreeCertificateContext(signer);
        }
        CertFreeCertificateChainEngine(engine);
    }
    CryptMsgClose(message);
    CertCloseStore(store, 0);
    return errors;
}

// The user's root is in place before this program builds its first chain: an
// engine made earlier (the default one is made once a process) would not see it,
// and the test could pass whatever engine the checks used.
class UserRootEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        root_ = std::make_unique<UserRoot>(test::ReadFileBytes(Fixture(L"certs\\user-root.cer")));
    }
    void TearDown() override { root_.reset(); }
    static bool Added() { return root_ && root_->Added(); }

private:
    static inline std::unique_ptr<UserRoot> root_;
};
const auto* const userRootEnvironment =
    ::testing::AddGlobalTestEnvironment(new UserRootEnvironment);

TEST(CertificateChainTest, ARootOfTheCurrentUsersStoreIsNotTrusted) {
    ASSERT_TRUE(UserRootEnvironment::Added());
    const std::wstring userRooted = Fixture(L"UserRooted.exe");
    // An engine of the current user's stores trusts it: the root is in place.
    EXPECT_EQ(CurrentUserChainErrors(userRooted), 0u);
    // Ours does not, while the same program, subject and key under the local
    // machine's root pass.
    EXPECT_EQ(TrustedSignerSubject(userRooted), L"");
    EXPECT_FALSE(IsTrustedProgram(userRooted, Fixture(L"Signer.exe")));
    EXPECT_EQ(TrustedSignerSubject(Fixture(L"Signer.exe")), kOurSubject);
    EXPECT_TRUE(IsTrustedProgram(Fixture(L"Signer.exe"), Fixture(L"Signer.exe")));
}

// Distribution points that are files beside the fixtures: the root's list names
// Revoked's certificate and not Listed's; Offline's list is missing.
TEST(CertificateChainTest, OnlyRevocationsUnknownStatusIsForgiven) {
    struct Case {
        DWORD status, refusing;
    };
    const Case cases[] = {
        {CERT_TRUST_NO_ERROR, 0},
        {CERT_TRUST_REVOCATION_STATUS_UNKNOWN, 0},
        {CERT_TRUST_IS_OFFLINE_REVOCATION, 0},
        {CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION, 0},
        {CERT_TRUST_IS_REVOKED, CERT_TRUST_IS_REVOKED},
        {CERT_TRUST_IS_REVOKED | CERT_TRUST_REVOCATION_STATUS_UNKNOWN, CERT_TRUST_IS_REVOKED},
        {CERT_TRUST_IS_UNTRUSTED_ROOT, CERT_TRUST_IS_UNTRUSTED_ROOT},
        {CERT_TRUST_IS_NOT_TIME_VALID, CERT_TRUST_IS_NOT_TIME_VALID},
        {CERT_TRUST_IS_NOT_VALID_FOR_USAGE, CERT_TRUST_IS_NOT_VALID_FOR_USAGE},
    };
    for (const Case& c : cases) EXPECT_EQ(RefusingChainErrors(c.status), c.refusing) << c.status;
}

}  // namespace
