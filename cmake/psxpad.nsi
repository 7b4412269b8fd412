; SPDX-License-Identifier: MIT
; The Windows installer of psxpad, made by makensis from the program folder that the zip holds:
;   makensis -DVERSION=1.2.0 -DVERSION_MAJOR=1 -DVERSION_MINOR=2 -DVERSION_PATCH=0
;            -DSTAGE=<folder> -DOUTFILE=<setup.exe> -DUNINSTALL_LIST=<nsh> -DICON=<ico>
;            -DLICENSE=<file> -DRUNNING_MUTEX=<name> [-DFIRMWARE_README=<name>] psxpad.nsi
; Installs for all users into Program Files, adds a Start-menu entry and an entry in Add/Remove
; Programs; /S installs and uninstalls without a window.
; Neither the installer nor the uninstaller touches anything while psxpad runs (it holds the
; mutex RUNNING_MUTEX): Windows keeps a running program's files, and an uninstall would leave
; them behind with nothing left to remove them. Interactively they ask for psxpad to be closed
; (Cancel ends them with exit code 1); with /S they end with exit code 3. (The uninstaller runs from a copy of itself, so uninstall.exe
; returns 0 at once; run as `uninstall.exe /S _?=<folder>` it returns its own code.)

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
VIAddVersionKey "FileDescription" "psxpad ${VERSION} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "The psxpad developers"
VIAddVersionKey "LegalCopyright" "Copyright 2026 The psxpad developers, MIT licence"
; The uninstaller is made with the installer's version information: it is renamed in place, to a
; description of the same length, so that Windows does not show it as the installer.
!uninstfinalize 'perl "${__FILEDIR__}/uninstaller_description.pl" "%1" "psxpad ${VERSION} installer" "psxpad ${VERSION} uninstall"' = 0

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; The installer runs elevated, and a program it started would too: psxpad is started by the
; desktop's own shell instead, as the user who is logged in.
!define MUI_FINISHPAGE_RUN "$INSTDIR\psxpad.exe"
!define MUI_FINISHPAGE_RUN_FUNCTION StartAsDesktopUser

!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!macro FindRunningPsxpad un
    Function ${un}FindRunningPsxpad
        retry:
        System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "Global\${RUNNING_MUTEX}") p .r0'
        ${If} $0 == 0
            System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r0'
        ${EndIf}
        ${If} $0 != 0
            System::Call 'kernel32::CloseHandle(p r0)'
            ${If} ${Silent}
                SetErrorLevel 3
                Quit
            ${EndIf}
            MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
                "psxpad is running. Close psxpad, then press Retry.$\r$\n$\r$\nCancel leaves everything as it is." \
                IDRETRY retry
            SetErrorLevel 1
            Quit
        ${EndIf}
    FunctionEnd
!macroend
!insertmacro FindRunningPsxpad ""
!insertmacro FindRunningPsxpad "un."

Function .onInit
    SetRegView 64
    SetShellVarContext all
    Call FindRunningPsxpad
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
    Call un.FindRunningPsxpad
FunctionEnd

Function StartAsDesktopUser
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\psxpad.exe"'
FunctionEnd

; An older version is removed by its own uninstaller first, which deletes exactly its files:
; none of them stays behind when the new version no longer has it.
Function RemoveOlderVersion
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == ""
    ${OrIfNot} ${FileExists} "$0\uninstall.exe"
        Return
    ${EndIf}
    ; Run in place (_?=), so that it returns its result instead of handing over to a copy.
    ExecWait '"$0\uninstall.exe" /S _?=$0' $1
    ${If} $1 != 0
        MessageBox MB_OK|MB_ICONSTOP "The installed psxpad could not be removed (exit code $1)." /SD IDOK
        SetErrorLevel 4
        Quit
    ${EndIf}
    Delete "$0\uninstall.exe"
    RMDir "$0"
FunctionEnd

Section "psxpad"
    Call RemoveOlderVersion
    SetOutPath "$INSTDIR"
    File /r "${STAGE}/*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\psxpad.lnk" "$INSTDIR\psxpad.exe" "" "$INSTDIR\psxpad.exe" 0
    CreateShortcut "$SMPROGRAMS\psxpad README.lnk" "$INSTDIR\README.txt"
!ifdef FIRMWARE_README
    CreateShortcut "$SMPROGRAMS\psxpad adapter firmware.lnk" "$INSTDIR\firmware\${FIRMWARE_README}"
!endif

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
    Delete "$SMPROGRAMS\psxpad README.lnk"
    Delete "$SMPROGRAMS\psxpad adapter firmware.lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
