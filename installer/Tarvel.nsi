; Tarvel's per-user installer. Built by scripts/package, which passes:
;   /DSOURCE=<installation folder to pack>   (dist/x86, or dist/x64 for the 64-bit twin)
;   /DLISTS=<folder with install.nsh and uninstall.nsh, the file lists of SOURCE,
;            and identity.nsh, the programs' names (cmake/IdentityNsh.cmake)>
;   /DVERSION=<a.b.c.d>  /DOUTFILE=<setup program>  [/DAMD64]
; Everything goes to %LOCALAPPDATA%\Programs\Tarvel: the settings file lives in
; the installation folder, so it must be writable without elevation.
; The programs run from and load from that folder, so no other user may change
; it: a folder the installer makes gets a DACL of its own (FolderDacl), and an
; existing folder others may change is refused.

Unicode true
!ifdef AMD64
  Target amd64-unicode
!endif
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "${LISTS}/identity.nsh"

!define PRODUCT "${IDENTITY_ProductName}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarvel"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; The DACL of a folder the installer makes (SDDL; $0 stands for the installing
; user's SID): nothing inherited, SYSTEM and Administrators everything, the user
; modify, Users read and run. The Updater's rule (src/updater/FolderAccess.h)
; accepts it, and its tests read it from here.
!define FolderDacl "D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;$0)(A;OICI;0x1200a9;;;BU)"
; What lets an entry's holder change a folder or what is in it: write, append,
; delete-child, delete, WRITE_DAC, WRITE_OWNER, GENERIC_WRITE, GENERIC_ALL.
!define CHANGE_RIGHTS 0x500D0046
; TrustedInstaller's SID, the same on every Windows.
!define TRUSTED_INSTALLER "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"
!define FOLDER_REFUSED "Other users of this computer may change the folder$\r$\n$\r$\n$INSTDIR$\r$\n$\r$\nand could replace Tarvel's programs in it. Choose a new folder (the setup program protects a folder it makes) or a folder only you and the administrators may change."

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; Signed with the programs' certificate: the uninstaller before it is packed, the
; setup program once written.
!ifdef SIGN
  !uninstfinalize '"${SIGN}" "%1"' = 0
  !finalize '"${SIGN}" "%1"' = 0
!endif
InstallDir "$LOCALAPPDATA\Programs\Tarvel"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Tarvel"
; Names of its own, which the uninstaller shares: signed like the programs, it must
; never pass for one of them (the Updater compares these names with the target's).
VIAddVersionKey "OriginalFilename" "Tarvel-setup.exe"
VIAddVersionKey "InternalName" "Tarvel setup"

!define MUI_ICON "${__FILEDIR__}/../resources/Tarvel.ico"
!define MUI_UNICON "${__FILEDIR__}/../resources/Tarvel.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\Tarvel.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Tarvel now"
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Closes the hidden application window of class TApplication with the given
; title, if one runs, and waits up to ten seconds for it to go. Tarvel saves its
; settings and writes its Run value when it closes, so this comes before
; anything is replaced or removed.
!macro CLOSE_PROGRAM TITLE
  FindWindow $0 "${IDENTITY_ApplicationClass}" "${TITLE}"
  ${If} $0 <> 0
    SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
    StrCpy $1 0
    ${DoWhile} $1 < 50
      Sleep 200
      FindWindow $0 "${IDENTITY_ApplicationClass}" "${TITLE}"
      ${IfThen} $0 = 0 ${|} ${ExitDo} ${|}
      IntOp $1 $1 + 1
    ${Loop}
  ${EndIf}
!macroend

!macro CLOSE_TARVEL
  !insertmacro CLOSE_PROGRAM "${IDENTITY_UpdaterTitle}"
  !insertmacro CLOSE_PROGRAM "${IDENTITY_TarvelTitle}"
!macroend

Function .onInit
  SetShellVarContext current
FunctionEnd

; $1 = the SID at the address $4 as text ("" when it cannot be written), through
; the LocalAlloc copy the system makes and frees here.
Function SidText
  StrCpy $1 ""
  System::Call 'advapi32::ConvertSidToStringSidW(p r4, *p .r5) i .r0'
  ${If} $0 <> 0
    System::Call 'kernel32::lstrcpynW(w .r1, p r5, i ${NSIS_MAX_STRLEN})'
    System::Call 'kernel32::LocalFree(p r5)'
  ${EndIf}
FunctionEnd

; $0 = the installing user's SID as text ("" when it cannot be read).
Function UserSid
  StrCpy $1 ""
  System::Call 'advapi32::OpenProcessToken(p -1, i 8, *p .r6) i .r2'
  ${If} $2 <> 0
    System::Alloc 512
    Pop $3
    System::Call 'advapi32::GetTokenInformation(p r6, i 1, p r3, i 512, *i .r4) i .r2'
    ${If} $2 <> 0
      ; TOKEN_USER starts with the SID's address.
      System::Call '*$3(p .r4)'
      Call SidText
    ${EndIf}
    System::Free $3
    System::Call 'kernel32::CloseHandle(p r6)'
  ${EndIf}
  StrCpy $0 $1
FunctionEnd

; $1 = 1 when the SID text in $1 may change the folder: the user ($9), SYSTEM,
; Administrators, CREATOR OWNER or TrustedInstaller; else 0.
Function TrustedSid
  ${If} $1 == $9
  ${OrIf} $1 == "S-1-5-18"
  ${OrIf} $1 == "S-1-5-32-544"
  ${OrIf} $1 == "S-1-3-0"
  ${OrIf} $1 == "${TRUSTED_INSTALLER}"
    StrCpy $1 1
  ${Else}
    StrCpy $1 0
  ${EndIf}
FunctionEnd

; $R1 = 1 when others may change the existing folder $INSTDIR (or its security
; cannot be read), else 0; the same rule as the Updater's: no DACL, an owner
; other than those TrustedSid names, or an allowing entry (inherit-only ones too)
; that gives another SID one of CHANGE_RIGHTS.
Function OthersMayChange
  StrCpy $R1 1
  Call UserSid
  StrCpy $9 $0
  ${If} $9 == ""
    Return
  ${EndIf}
  ; OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION of SE_FILE_OBJECT
  System::Call 'advapi32::GetNamedSecurityInfoW(w "$INSTDIR", i 1, i 5, *p .R2, p 0, *p .R3, p 0, *p .R4) i .r0'
  ${If} $0 <> 0
    Return
  ${EndIf}
  ${If} $R3 = 0
    System::Call 'kernel32::LocalFree(p R4)'
    Return
  ${EndIf}
  StrCpy $4 $R2
  Call SidText
  Call TrustedSid
  StrCpy $R5 $1
  ; ACL: revision, padding, size, then the entry count.
  System::Call '*$R3(&i1, &i1, &i2, &i2 .R6)'
  StrCpy $R7 0
  ${DoWhile} $R7 < $R6
    ${IfThen} $R5 <> 1 ${|} ${ExitDo} ${|}
    System::Call 'advapi32::GetAce(p R3, i R7, *p .R8) i .r0'
    ${If} $0 <> 0
      ; Entry: type, flags, size, mask, then the SID. ACCESS_ALLOWED_ACE_TYPE and
      ; its callback form count; denying entries only take away.
      System::Call '*$R8(&i1 .r2, &i1, &i2, i .r3)'
      IntOp $3 $3 & ${CHANGE_RIGHTS}
      ${If} $2 = 0
      ${OrIf} $2 = 9
        ${If} $3 <> 0
          IntOp $4 $R8 + 8
          Call SidText
          Call TrustedSid
          StrCpy $R5 $1
        ${EndIf}
      ${EndIf}
    ${EndIf}
    IntOp $R7 $R7 + 1
  ${Loop}
  System::Call 'kernel32::LocalFree(p R4)'
  ${If} $R5 = 1
    StrCpy $R1 0
  ${EndIf}
FunctionEnd

; Makes $INSTDIR with FolderDacl from its first moment, so nobody can put
; anything into it before it is protected; its parents as NSIS makes them.
; $R1 = 1 when done, 0 when the folder could not be made so (ERROR_ALREADY_EXISTS:
; it appeared meanwhile and is judged as an existing one).
Function MakeProtectedFolder
  StrCpy $R1 0
  Call UserSid
  ${If} $0 == ""
    Return
  ${EndIf}
  ${GetParent} "$INSTDIR" $1
  CreateDirectory "$1"
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "${FolderDacl}", i 1, *p .r2, p 0) i .r0'
  ${If} $0 = 0
    Return
  ${EndIf}
  ; SECURITY_ATTRIBUTES: length, the descriptor, no inherited handle.
  !ifdef AMD64
    System::Call '*(i 24, i 0, p r2, i 0, i 0) p .r3'
  !else
    System::Call '*(i 12, p r2, i 0) p .r3'
  !endif
  System::Call 'kernel32::CreateDirectoryW(w "$INSTDIR", p r3) i .r0'
  ${If} $0 <> 0
    StrCpy $R1 1
  ${EndIf}
  System::Free $3
  System::Call 'kernel32::LocalFree(p r2)'
FunctionEnd

; Refuses a folder others may change. $R1 = 1 when $INSTDIR may be used.
Function JudgeFolder
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    Call MakeProtectedFolder
    ${If} $R1 = 1
      Return
    ${EndIf}
  ${EndIf}
  Call OthersMayChange
  ${If} $R1 = 1
    StrCpy $R1 0
  ${Else}
    StrCpy $R1 1
  ${EndIf}
FunctionEnd

Function DirectoryLeave
  ; Only judged here, made at installation: the user may still go back.
  ${If} ${FileExists} "$INSTDIR\*.*"
    Call OthersMayChange
    ${If} $R1 = 1
      MessageBox MB_OK|MB_ICONSTOP "${FOLDER_REFUSED}"
      Abort
    ${EndIf}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Tarvel" SecMain
  SectionIn RO
  Call JudgeFolder
  ${If} $R1 <> 1
    MessageBox MB_OK|MB_ICONSTOP "${FOLDER_REFUSED}" /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  ; An upgrade: the running programs hold their files open.
  !insertmacro CLOSE_TARVEL
  SetOutPath "$INSTDIR"
  !include "${LISTS}/install.nsh"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Tarvel.lnk" "$INSTDIR\Tarvel.exe" "" "$INSTDIR\Tarvel.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Tarvel.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Tarvel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  !insertmacro CLOSE_TARVEL
  ; What was installed, then what the programs make; anything else stays.
  !include "${LISTS}/uninstall.nsh"
  Delete "$INSTDIR\Tarvel - *.ini"
  ; The record of rests beside each user's settings; its pruning's leftover
  ; ("... - history.csv.tmp") goes with the *.tmp below.
  Delete "$INSTDIR\Tarvel - * - history.csv"
  Delete "$INSTDIR\Tarvel.ini"
  Delete "$INSTDIR\Update.ini"
  Delete "$INSTDIR\Update.ini.sig"
  Delete "$INSTDIR\Update.bat"
  Delete "$INSTDIR\*.tmp"
  Delete "$INSTDIR\Updater.exe.old"
  Delete "$INSTDIR\Uninstall.exe"
  !include "${LISTS}/uninstall-dirs.nsh"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\Tarvel.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "Tarvel.exe"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
