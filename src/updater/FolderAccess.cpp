#include "updater/FolderAccess.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "base/Errors.h"
#include "base/Handles.h"

namespace {

// What lets a holder change the folder or what is in it.
constexpr ACCESS_MASK kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD |
                                      DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                      GENERIC_ALL;

// TrustedInstaller's service SID: the same on every Windows.
constexpr wchar_t kTrustedInstaller[] =
    L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// The SIDs that may change the folder: its user's own and the system's.
class TrustedSids {
public:
    TrustedSids() {
        UniqueHandle token;
        ThrowLastErrorIf(!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put()),
                         L"Cannot read the current user");
        DWORD size = 0;
        GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
        user_.resize(size);
        ThrowLastErrorIf(
            size == 0 || !GetTokenInformation(token.get(), TokenUser, user_.data(), size, &size),
            L"Cannot read the current user");
        for (const WELL_KNOWN_SID_TYPE type :
             {WinLocalSystemSid, WinBuiltinAdministratorsSid, WinCreatorOwnerSid}) {
            std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
            DWORD length = static_cast<DWORD>(sid.size());
            ThrowLastErrorIf(!CreateWellKnownSid(type, nullptr, sid.data(), &length),
                             L"Cannot make a well-known SID");
            known_.push_back(std::move(sid));
        }
        PSID installer = nullptr;
        ThrowLastErrorIf(!ConvertStringSidToSidW(kTrustedInstaller, &installer),
                         L"Cannot make TrustedInstaller's SID");
        installer_.reset(installer);
    }

    bool Holds(PSID sid) const {
        if (!IsValidSid(sid)) return false;
        if (EqualSid(sid, reinterpret_cast<const TOKEN_USER*>(user_.data())->User.Sid)) return true;
        for (const auto& known : known_)
            if (EqualSid(sid, const_cast<BYTE*>(known.data()))) return true;
        return EqualSid(sid, installer_.get());
    }

private:
    std::vector<BYTE> user_;
    std::vector<std::vector<BYTE>> known_;
    UniqueLocal installer_;
};

}  // namespace

bool OthersMayChange(PSECURITY_DESCRIPTOR descriptor) {
    PSID owner = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ThrowLastErrorIf(!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) ||
                         !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted),
                     L"Cannot read a security descriptor");
    const TrustedSids trusted;
    if (!present || !dacl) return true;
    if (!owner || !trusted.Holds(owner)) return true;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(dacl, i, &entry)) continue;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // A callback entry has the same layout; denying entries only take away.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE &&
            header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE)
            continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        if ((allowed->Mask & kChangeRights) != 0 &&
            !trusted.Holds(reinterpret_cast<PSID>(&allowed->SidStart)))
            return true;
    }
    return false;
}

bool OthersMayChangeFolder(const std::wstring& folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ThrowIfWin32Error(GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT,
                                            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                            nullptr, nullptr, nullptr, nullptr, &descriptor),
                      L"Cannot read who may change " + folder);
    const UniqueLocal held(descriptor);
    return OthersMayChange(descriptor);
}
