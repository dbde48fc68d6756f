#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <string>

#include "base/Errors.h"
#include "base/Handles.h"
#include "tests/support/TestSupport.h"
#include "updater/FolderAccess.h"

namespace {

// A security descriptor from SDDL text, owned.
UniqueLocal Descriptor(const std::wstring& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                     &descriptor, nullptr))
        << test::Narrow(sddl) << ": " << GetLastError();
    return UniqueLocal(descriptor);
}

// The DACL the installer gives a folder it makes (installer/Tarvel.nsi, $0 the
// installing user's SID): so the Updater's rule and the installer's folder agree.
std::wstring InstallersDacl(const std::wstring& user) {
    const std::string script = test::ReadFileBytes(
        test::UnixToWindowsPath(test::EnvVar(L"TARVEL_SOURCE")) + L"\\installer\\Tarvel.nsi");
    const std::string define = "!define FolderDacl \"";
    const size_t at = script.find(define);
    if (at == std::string::npos) return L"no FolderDacl in the installer";
    const size_t from = at + define.size();
    std::wstring dacl = test::Widen(script.substr(from, script.find('"', from) - from));
    const size_t mark = dacl.find(L"$0");
    if (mark != std::wstring::npos) dacl.replace(mark, 2, user);
    return dacl;
}

TEST(FolderAccess, OthersMayChangeAFolderWhenAnyEntryGivesThemAWayToWrite) {
    ASSERT_FALSE(test::EnvVar(L"TARVEL_SOURCE").empty()) << "run through ctest";
    const std::wstring user = test::CurrentUserSid();
    ASSERT_FALSE(user.empty());
    const std::wstring installers = InstallersDacl(user);
    ASSERT_EQ(installers.substr(0, 4), L"D:PA") << test::Narrow(installers);
    const std::wstring mine = L"O:" + user;
    struct Case {
        const char* name;
        std::wstring sddl;
        bool others;
    };
    const Case cases[] = {
        {"the installer's DACL", mine + installers, false},
        {"the installer's, owned by Administrators", L"O:BA" + installers, false},
        {"owned by SYSTEM, the user alone", L"O:SYD:P(A;OICI;FA;;;" + user + L")", false},
        {"TrustedInstaller and CREATOR OWNER",
         mine + installers +
             L"(A;OICI;FA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464)"
             L"(A;OICIIO;GA;;;CO)",
         false},
        {"Users read and run, denied writing",
         mine + L"D:P(D;OICI;FW;;;BU)(A;OICI;FA;;;" + user + L")(A;OICI;0x1200a9;;;BU)", false},
        {"Authenticated Users modify (C:\\ root's inheritance)",
         mine + installers + L"(A;OICI;0x1301bf;;;AU)", true},
        {"Everyone full control", mine + installers + L"(A;OICI;FA;;;WD)", true},
        {"Users may add a folder", mine + installers + L"(A;CI;0x4;;;BU)", true},
        {"Users may add a file", mine + installers + L"(A;;0x2;;;BU)", true},
        {"Users may delete a child", mine + installers + L"(A;;0x40;;;BU)", true},
        {"Users may delete it", mine + installers + L"(A;;SD;;;BU)", true},
        {"Users may change its DACL", mine + installers + L"(A;;WD;;;BU)", true},
        {"Users may take it over", mine + installers + L"(A;;WO;;;BU)", true},
        {"Users write what is made in it", mine + installers + L"(A;OICIIO;GW;;;BU)", true},
        {"Users do everything with what is made in it", mine + installers + L"(A;OICIIO;GA;;;BU)",
         true},
        {"another user's SID may write",
         mine + installers + L"(A;OICI;0x1301bf;;;S-1-5-21-1-2-3-1001)", true},
        {"another user owns it", L"O:S-1-5-21-1-2-3-1001" + installers, true},
        {"Users own it", L"O:BU" + installers, true},
        {"an empty DACL (nobody may do anything)", mine + L"D:P", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UniqueLocal descriptor = Descriptor(c.sddl);
        ASSERT_TRUE(descriptor);
        EXPECT_EQ(OthersMayChange(descriptor.get()), c.others) << test::Narrow(c.sddl);
    }
}

// Wine 8 keeps no DACL: it maps the entry for Everyone to the Unix "other" bits
// and reads back the owner, SYSTEM, the owner again and Everyone, so only whether
// Everyone may write survives a round trip there (measured); Windows keeps every
// entry.
TEST(FolderAccess, AFoldersOwnDaclIsReadFromTheFolder) {
    const std::wstring user = test::CurrentUserSid();
    struct Case {
        const char* name;
        std::wstring dacl;
        bool others;
    };
    const Case cases[] = {
        {"the installer's DACL", InstallersDacl(user), false},
        {"Everyone full control", L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;" + user + L")(A;OICI;FA;;;WD)",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        ASSERT_TRUE(test::SetFolderDacl(dir.Path(), c.dacl));
        const std::wstring stored = test::FolderSecurity(dir.Path());
        std::printf("%s reads back as %s\n", c.name, test::Narrow(stored).c_str());
        EXPECT_EQ(OthersMayChangeFolder(dir.Path()), c.others) << test::Narrow(stored);
    }
}

TEST(FolderAccess, AFolderWhoseSecurityCannotBeReadIsAnError) {
    test::TempDir dir;
    EXPECT_THROW(OthersMayChangeFolder(dir / L"missing"), TarvelError);
}

}  // namespace
