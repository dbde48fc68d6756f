// CryptoAPI's certificates, signed messages and chains, looked up in crypt32.dll
// on first use rather than imported, so the DLL is never found through the
// program's folder at start. Each call has the system's signature; a function the
// system lacks fails as the call would (FALSE or null, last error
// ERROR_PROC_NOT_FOUND).
#pragma once

#include <windows.h>
// clang-format off
#include <wincrypt.h>
// clang-format on

#include "base/Handles.h"

namespace crypt32 {

BOOL CertCloseStore(HCERTSTORE store, DWORD flags);
HCERTSTORE CertOpenStore(LPCSTR provider, DWORD encoding, HCRYPTPROV_LEGACY cryptProv, DWORD flags,
                         const void* para);
PCCERT_CONTEXT CertFindCertificateInStore(HCERTSTORE store, DWORD encoding, DWORD findFlags,
                                          DWORD findType, const void* findPara,
                                          PCCERT_CONTEXT previous);
BOOL CertFreeCertificateContext(PCCERT_CONTEXT certificate);
BOOL CertGetEnhancedKeyUsage(PCCERT_CONTEXT certificate, DWORD flags, PCERT_ENHKEY_USAGE usage,
                             DWORD* size);
DWORD CertNameToStrW(DWORD encoding, PCERT_NAME_BLOB name, DWORD type, LPWSTR text, DWORD size);

BOOL CryptQueryObject(DWORD objectType, const void* object, DWORD contentTypes, DWORD formatTypes,
                      DWORD flags, DWORD* encoding, DWORD* contentType, DWORD* formatType,
                      HCERTSTORE* store, HCRYPTMSG* message, const void** context);
HCRYPTMSG CryptMsgOpenToDecode(DWORD encoding, DWORD flags, DWORD type, HCRYPTPROV_LEGACY cryptProv,
                               PCERT_INFO recipient, PCMSG_STREAM_INFO stream);
BOOL CryptMsgUpdate(HCRYPTMSG message, const BYTE* data, DWORD size, BOOL final);
BOOL CryptMsgGetParam(HCRYPTMSG message, DWORD type, DWORD index, void* data, DWORD* size);
BOOL CryptMsgControl(HCRYPTMSG message, DWORD flags, DWORD type, const void* para);
BOOL CryptMsgClose(HCRYPTMSG message);

BOOL CertCreateCertificateChainEngine(PCERT_CHAIN_ENGINE_CONFIG config, HCERTCHAINENGINE* engine);
void CertFreeCertificateChainEngine(HCERTCHAINENGINE engine);
BOOL CertGetCertificateChain(HCERTCHAINENGINE engine, PCCERT_CONTEXT certificate, LPFILETIME time,
                             HCERTSTORE additional, PCERT_CHAIN_PARA para, DWORD flags,
                             LPVOID reserved, PCCERT_CHAIN_CONTEXT* chain);
void CertFreeCertificateChain(PCCERT_CHAIN_CONTEXT chain);
BOOL CertVerifyCertificateChainPolicy(LPCSTR policy, PCCERT_CHAIN_CONTEXT chain,
                                      PCERT_CHAIN_POLICY_PARA para,
                                      PCERT_CHAIN_POLICY_STATUS status);

namespace detail {
inline void CloseStore(HCERTSTORE h) { crypt32::CertCloseStore(h, 0); }
inline void CloseMessage(HCRYPTMSG h) { crypt32::CryptMsgClose(h); }
inline void FreeCertificate(PCCERT_CONTEXT h) { crypt32::CertFreeCertificateContext(h); }
inline void FreeChain(PCCERT_CHAIN_CONTEXT h) { crypt32::CertFreeCertificateChain(h); }
inline void FreeChainEngine(HCERTCHAINENGINE h) { crypt32::CertFreeCertificateChainEngine(h); }
}  // namespace detail

using UniqueStore = UniqueResource<HCERTSTORE, detail::CloseStore>;
using UniqueMessage = UniqueResource<HCRYPTMSG, detail::CloseMessage>;
using UniqueCertificate = UniqueResource<PCCERT_CONTEXT, detail::FreeCertificate>;
using UniqueChain = UniqueResource<PCCERT_CHAIN_CONTEXT, detail::FreeChain>;
using UniqueChainEngine = UniqueResource<HCERTCHAINENGINE, detail::FreeChainEngine>;

}  // namespace crypt32
