#include "updater/CertificateChain.h"

#include <string>
#include <vector>

#include "updater/LazyCrypt32.h"

namespace {

// How long one chain's revocation lookups may take in all.
constexpr DWORD kRevocationTimeoutMs = 15000;

// An engine whose only roots are the local machine's: CertGetCertificateChain's
// default engine is the current user's, whose Root store also holds what that
// user added.
crypt32::UniqueChainEngine LocalMachineEngine() {
    crypt32::UniqueStore roots(crypt32::CertOpenStore(
        CERT_STORE_PROV_SYSTEM_W, 0, 0,
        CERT_SYSTEM_STORE_LOCAL_MACHINE | CERT_STORE_READONLY_FLAG | CERT_STORE_OPEN_EXISTING_FLAG,
        L"ROOT"));
    if (!roots) return {};
    CERT_CHAIN_ENGINE_CONFIG config{};
    config.cbSize = sizeof(config);
    config.hExclusiveRoot = roots.get();
    config.dwUrlRetrievalTimeout = kRevocationTimeoutMs;
    crypt32::UniqueChainEngine engine;
    if (!crypt32::CertCreateCertificateChainEngine(&config, engine.put())) return {};
    return engine;
}

}  // namespace

DWORD RefusingChainErrors(DWORD errorStatus) {
    return errorStatus & ~static_cast<DWORD>(CERT_TRUST_REVOCATION_STATUS_UNKNOWN |
                                             CERT_TRUST_IS_OFFLINE_REVOCATION);
}

bool ChainIsTrusted(PCCERT_CONTEXT certificate, HCERTSTORE extra, ChainUse use,
                    const FILETIME* at) {
    crypt32::UniqueChainEngine engine = LocalMachineEngine();
    if (!engine) return false;
    std::string usage(use == ChainUse::CodeSigning ? szOID_PKIX_KP_CODE_SIGNING
                                                   : kTimeStampingUsage);
    LPSTR usages[] = {usage.data()};
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof(para);
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    FILETIME time{};
    if (at) time = *at;
    crypt32::UniqueChain chain;
    if (!crypt32::CertGetCertificateChain(engine.get(), certificate, at ? &time : nullptr, extra,
                                          &para,
                                          CERT_CHAIN_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT |
                                              CERT_CHAIN_REVOCATION_ACCUMULATIVE_TIMEOUT,
                                          nullptr, chain.put()))
        return false;
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof(policy);
    policy.dwFlags = CERT_CHAIN_POLICY_IGNORE_ALL_REV_UNKNOWN_FLAGS;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof(status);
    const LPCSTR policyOid = use == ChainUse::CodeSigning ? CERT_CHAIN_POLICY_AUTHENTICODE
                                                          : CERT_CHAIN_POLICY_AUTHENTICODE_TS;
    // FALSE means the policy could not be applied at all, not that the chain
    // failed it: Wine 8 has no time-stamping policy (measured: FALSE, error 2), so
    // a stamp's chain is held to the base policy there; the usage and our own
    // reading of the chain's errors still decide.
    if (!crypt32::CertVerifyCertificateChainPolicy(policyOid, chain.get(), &policy, &status) &&
        (use != ChainUse::TimeStamping ||
         !crypt32::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_BASE, chain.get(), &policy,
                                                    &status)))
        return false;
    return status.dwError == 0 && RefusingChainErrors(chain.get()->TrustStatus.dwErrorStatus) == 0;
}

bool HasUsage(PCCERT_CONTEXT certificate, std::string_view usage) {
    DWORD size = 0;
    if (!crypt32::CertGetEnhancedKeyUsage(certificate, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG,
                                          nullptr, &size) ||
        size == 0)
        return false;
    std::vector<unsigned char> bytes(size);
    auto* usages = reinterpret_cast<CERT_ENHKEY_USAGE*>(bytes.data());
    if (!crypt32::CertGetEnhancedKeyUsage(certificate, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG, usages,
                                          &size))
        return false;
    for (DWORD i = 0; i < usages->cUsageIdentifier; ++i)
        if (usage == usages->rgpszUsageIdentifier[i]) return true;
    return false;
}
