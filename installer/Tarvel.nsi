; Tarvel's per-user installer. Built by scripts/package, which passes:
;   /DSOURCE=<installation folder to pack>   (dist/x86, or dist/x64 for the 64-bit twin)
;   /DLISTS=<folder with install.nsh and uninstall.nsh, the file lists of SOURCE,
;            and identity.nsh, the programs' names (cmake/IdentityNsh.cmake)>
;   /DVERSION=<a.b.c.d>  /DOUTFILE=<setup program>  [/DAMD64]
; Everything goes to %LOCALAPPDATA%\Programs\Tarvel: the settings file lives in
; the installation folder, so it must be writable without elevation.

Unicode true
!ifdef AMD64
  Target amd64-unicode
!endif
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "${LISTS}/identity.nsh"

!define PRODUCT "${IDENTITY_ProductName}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarvel"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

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

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Tarvel" SecMain
  SectionIn RO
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
  Delete "$INSTDIR\Tarvel.ini"
  Delete "$INSTDIR\Update.ini"
  Delete "$INSTDIR\Update.ini.sig"
  Delete "$INSTDIR\Update.bat"
  Delete "$INSTDIR\*.tmp"
  Delete "$INSTDIR\Uninstall.exe"
  !include "${LISTS}/uninstall-dirs.nsh"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\Tarvel.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "Tarvel.exe"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
