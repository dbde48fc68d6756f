#include "updater/SignedMessage.h"

std::vector<unsigned char> MessageParam(HCRYPTMSG message, DWORD type, DWORD index) {
    DWORD size = 0;
    if (!crypt32::CryptMsgGetParam(message, type, index, nullptr, &size) || size == 0) return {};
    std::vector<unsigned char> bytes(size);
    if (!crypt32::CryptMsgGetParam(message, type, index, bytes.data(), &size)) return {};
    bytes.resize(size);
    return bytes;
}

crypt32::UniqueCertificate FirstSignerCertificate(HCRYPTMSG message, HCERTSTORE store) {
    std::vector<unsigned char> info = MessageParam(message, CMSG_SIGNER_CERT_INFO_PARAM, 0);
    if (info.empty()) return {};
    return crypt32::UniqueCertificate(crypt32::CertFindCertificateInStore(
        store, kMessageEncoding, 0, CERT_FIND_SUBJECT_CERT, info.data(), nullptr));
}

const CRYPT_ATTRIBUTE* FindAttribute(const CRYPT_ATTRIBUTES& attributes, std::string_view oid) {
    for (DWORD i = 0; i < attributes.cAttr; ++i)
        if (oid == attributes.rgAttr[i].pszObjId) return &attributes.rgAttr[i];
    return nullptr;
}
