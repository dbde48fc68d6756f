#include "updater/LazyCrypt32.h"

#include "base/LazyImport.h"

namespace crypt32 {
namespace {

constexpr wchar_t kDll[] = L"crypt32.dll";

template <typename Fn, typename Result, typename... Args>
Result Call(const LazyImport<Fn>& fn, Result failed, Args... args) {
    if (fn) return fn.get()(args...);
    SetLastError(ERROR_PROC_NOT_FOUND);
    return failed;
}

}  // namespace

BOOL CertCloseStore(HCERTSTORE store, DWORD flags) {
    static const LazyImport<decltype(::CertCloseStore)> fn{kDll, "CertCloseStore"};
    return Call(fn, FALSE, store, flags);
}

HCERTSTORE CertOpenStore(LPCSTR provider, DWORD encoding, HCRYPTPROV_LEGACY cryptProv, DWORD flags,
                         const void* para) {
    static const LazyImport<decltype(::CertOpenStore)> fn{kDll, "CertOpenStore"};
    return Call(fn, HCERTSTORE{}, provider, encoding, cryptProv, flags, para);
}

PCCERT_CONTEXT CertFindCertificateInStore(HCERTSTORE store, DWORD encoding, DWORD findFlags,
                                          DWORD findType, const void* findPara,
                                          PCCERT_CONTEXT previous) {
    static const LazyImport<decltype(::CertFindCertificateInStore)> fn{
        kDll, "CertFindCertificateInStore"};
    return Call(fn, PCCERT_CONTEXT{}, store, encoding, findFlags, findType, findPara, previous);
}

BOOL CertFreeCertificateContext(PCCERT_CONTEXT certificate) {
    static const LazyImport<decltype(::CertFreeCertificateContext)> fn{
        kDll, "CertFreeCertificateContext"};
    return Call(fn, FALSE, certificate);
}

BOOL CertGetEnhancedKeyUsage(PCCERT_CONTEXT certificate, DWORD flags, PCERT_ENHKEY_USAGE usage,
                             DWORD* size) {
    static const LazyImport<decltype(::CertGetEnhancedKeyUsage)> fn{kDll,
                                                                    "CertGetEnhancedKeyUsage"};
    return Call(fn, FALSE, certificate, flags, usage, size);
}

DWORD CertNameToStrW(DWORD encoding, PCERT_NAME_BLOB name, DWORD type, LPWSTR text, DWORD size) {
    static const LazyImport<decltype(::CertNameToStrW)> fn{kDll, "CertNameToStrW"};
    return Call(fn, DWORD{0}, encoding, name, type, text, size);
}

BOOL CryptQueryObject(DWORD objectType, const void* object, DWORD contentTypes, DWORD formatTypes,
                      DWORD flags, DWORD* encoding, DWORD* contentType, DWORD* formatType,
                      HCERTSTORE* store, HCRYPTMSG* message, const void** context) {
    static const LazyImport<decltype(::CryptQueryObject)> fn{kDll, "CryptQueryObject"};
    return Call(fn, FALSE, objectType, object, contentTypes, formatTypes, flags, encoding,
                contentType, formatType, store, message, context);
}

HCRYPTMSG CryptMsgOpenToDecode(DWORD encoding, DWORD flags, DWORD type, HCRYPTPROV_LEGACY cryptProv,
                               PCERT_INFO recipient, PCMSG_STREAM_INFO stream) {
    static const LazyImport<decltype(::CryptMsgOpenToDecode)> fn{kDll, "CryptMsgOpenToDecode"};
    return Call(fn, HCRYPTMSG{}, encoding, flags, type, cryptProv, recipient, stream);
}

BOOL CryptMsgUpdate(HCRYPTMSG message, const BYTE* data, DWORD size, BOOL final) {
    static const LazyImport<decltype(::CryptMsgUpdate)> fn{kDll, "CryptMsgUpdate"};
    return Call(fn, FALSE, message, data, size, final);
}

BOOL CryptMsgGetParam(HCRYPTMSG message, DWORD type, DWORD index, void* data, DWORD* size) {
    static const LazyImport<decltype(::CryptMsgGetParam)> fn{kDll, "CryptMsgGetParam"};
    return Call(fn, FALSE, message, type, index, data, size);
}

BOOL CryptMsgControl(HCRYPTMSG message, DWORD flags, DWORD type, const void* para) {
    static const LazyImport<decltype(::CryptMsgControl)> fn{kDll, "CryptMsgControl"};
    return Call(fn, FALSE, message, flags, type, para);
}

BOOL CryptMsgClose(HCRYPTMSG message) {
    static const LazyImport<decltype(::CryptMsgClose)> fn{kDll, "CryptMsgClose"};
    return Call(fn, FALSE, message);
}

BOOL CertCreateCertificateChainEngine(PCERT_CHAIN_ENGINE_CONFIG config, HCERTCHAINENGINE* engine) {
    static const LazyImport<decltype(::CertCreateCertificateChainEngine)> fn{
        kDll, "CertCreateCertificateChainEngine"};
    return Call(fn, FALSE, config, engine);
}

void CertFreeCertificateChainEngine(HCERTCHAINENGINE engine) {
    static const LazyImport<decltype(::CertFreeCertificateChainEngine)> fn{
        kDll, "CertFreeCertificateChainEngine"};
    if (fn) fn.get()(engine);
}

BOOL CertGetCertificateChain(HCERTCHAINENGINE engine, PCCERT_CONTEXT certificate, LPFILETIME time,
                             HCERTSTORE additional, PCERT_CHAIN_PARA para, DWORD flags,
                             LPVOID reserved, PCCERT_CHAIN_CONTEXT* chain) {
    static const LazyImport<decltype(::CertGetCertificateChain)> fn{kDll,
                                                                    "CertGetCertificateChain"};
    return Call(fn, FALSE, engine, certificate, time, additional, para, flags, reserved, chain);
}

void CertFreeCertificateChain(PCCERT_CHAIN_CONTEXT chain) {
    static const LazyImport<decltype(::CertFreeCertificateChain)> fn{kDll,
                                                                     "CertFreeCertificateChain"};
    if (fn) fn.get()(chain);
}

BOOL CertVerifyCertificateChainPolicy(LPCSTR policy, PCCERT_CHAIN_CONTEXT chain,
                                      PCERT_CHAIN_POLICY_PARA para,
                                      PCERT_CHAIN_POLICY_STATUS status) {
    static const LazyImport<decltype(::CertVerifyCertificateChainPolicy)> fn{
        kDll, "CertVerifyCertificateChainPolicy"};
    return Call(fn, FALSE, policy, chain, para, status);
}

}  // namespace crypt32
