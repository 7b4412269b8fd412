; SPDX-License-Identifier: MIT
; The Windows installer of psxpad, made by makensis from the program folder that the zip holds:
;   makensis -DVERSION=1.1.0 -DVERSION_MAJOR=1 -DVERSION_MINOR=1 -DVERSION_PATCH=0
;            -DSTAGE=<folder> -DOUTFILE=<setup.exe> -DUNINSTALL_LIST=<nsh> -DICON=<ico>
;            -DLICENSE=<file> psxpad.nsi
; Installs for all users into Program Files, adds a Start-menu entry and an entry in Add/Remove
; Programs; /S installs and uninstalls without a window.

; A 64-bit installer: the program is 64-bit, and a 32-bit one would be redirected to the 32-bit
; Program Files and registry.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\psxpad"

Name "psxpad ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\psxpad"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "psxpad ${VERSION}"

VIProductVersion "${VERSION_MAJOR}.${VERSION_MINOR}.${VERSION_PATCH}.0"
VIAddVersionKey "ProductName" "psxpad"
VIAddVersionKey "FileDescription" "psxpad ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "The psxpad developers"
VIAddVersionKey "LegalCopyright" "Copyright 2026 The psxpad developers, MIT licence"

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\psxpad.exe"

!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "psxpad"
    SetOutPath "$INSTDIR"
    File /r "${STAGE}/*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\psxpad.lnk" "$INSTDIR\psxpad.exe" "" "$INSTDIR\psxpad.exe" 0

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "psxpad"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The psxpad developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\psxpad.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    ; Only what was installed: the folder may have been one that holds the user's own files.
    !include "${UNINSTALL_LIST}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\psxpad.lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
