; The Windows installer: the licence to accept, then per machine, under
; Program Files (the 32-bit one, as the programs are 32-bit), a Start-menu
; entry with the program's icon, and an uninstaller that leaves nothing
; behind. makensis gets VERSION, STAGE (the folder of files to install),
; OUTFILE and WINDOW (1 when the window program is among the files).
;
; A second component, off by default, puts the GPIB-32.dll for Prologix and
; AR488 adapters (STAGE\prologix) beside the program, where Windows finds it
; before a card maker's driver, and writes the adapter's port into
; prologix.conf beside it. A silent install takes it with /PROLOGIX=COM3.
; A third, off by default, puts the same GPIB-32.dll there for a LAN/GPIB
; gateway (VXI-11) and writes the gateway's name (vxi11 = HOST[/INTERFACE])
; into prologix.conf: /VXI11=192.168.1.50/hpib in a silent install.
Unicode true
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "nsDialogs.nsh"
!include "Sections.nsh"

Name "Nicolet 2081 ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Nicolet 2081"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
Icon "${STAGE}/nicolet2081.ico"
UninstallIcon "${STAGE}/nicolet2081.ico"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\nicolet2081"

; A silent install (/S) shows no page, this one included.
LicenseData "${STAGE}/LICENSE.txt"
Page license
Page components
Page directory
Page custom AdapterPortPage AdapterPortLeave
Page custom GatewayPage GatewayLeave
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var AdapterPort
Var AdapterPortField
Var Gateway
Var GatewayField

Section "Nicolet 2081" SecProgram
  SectionIn RO
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r /x prologix "${STAGE}/*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\Nicolet 2081"
!if ${WINDOW} == 1
  CreateShortcut "$SMPROGRAMS\Nicolet 2081\Nicolet 2081.lnk" "$INSTDIR\nicolet2081.exe" "" "$INSTDIR\nicolet2081.ico"
!else
  ; Without the window, the entry opens a console in the program's folder.
  CreateShortcut "$SMPROGRAMS\Nicolet 2081\Nicolet 2081.lnk" "$SYSDIR\cmd.exe" '/k "cd /d "$INSTDIR" && nicolet2081-cli --help"' "$INSTDIR\nicolet2081.ico"
!endif
  ; The viewer opens with no file; its File menu opens one.
  CreateShortcut "$SMPROGRAMS\Nicolet 2081\Visionneuse Nicolet 2081.lnk" "$INSTDIR\nicolet2081-view.exe" "" "$INSTDIR\nicolet2081-view.exe" 0
  CreateShortcut "$SMPROGRAMS\Nicolet 2081\Uninstall.lnk" "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Nicolet 2081"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\nicolet2081.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "GPIB-32.dll for a Prologix or AR488 USB/Ethernet GPIB adapter (replaces a GPIB card's driver for this program)" SecPrologix
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${STAGE}/prologix/GPIB-32.dll"
  FileOpen $0 "$INSTDIR\prologix.conf" w
  FileWrite $0 "# The port of the GPIB adapter: COM3, or 192.168.1.20:1234 for a GPIB-ETHERNET.$\r$\n"
  FileWrite $0 "# The variable GPIB_PROLOGIX, when set, wins over this file.$\r$\n"
  FileWrite $0 "port = $AdapterPort$\r$\n"
  FileClose $0
  ; The uninstaller removes this driver only when it was installed here.
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "PrologixDriver" 1
SectionEnd

Section /o "GPIB-32.dll for a LAN/GPIB gateway, VXI-11: Keysight E5810A/B, ICS 8065, HP E2050A (replaces a GPIB card's driver for this program)" SecGateway
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${STAGE}/prologix/GPIB-32.dll"
  ; After the Prologix component's port, when it is installed too: the
  ; gateway, when named, is the one the DLL uses.
  ${If} ${SectionIsSelected} ${SecPrologix}
    FileOpen $0 "$INSTDIR\prologix.conf" a
    FileSeek $0 0 END
  ${Else}
    FileOpen $0 "$INSTDIR\prologix.conf" w
  ${EndIf}
  FileWrite $0 "# The LAN/GPIB gateway: HOST, or HOST/INTERFACE when its interface is not gpib0 (hpib on an E2050A).$\r$\n"
  FileWrite $0 "# The variable GPIB_VXI11, when set, wins over this file.$\r$\n"
  FileWrite $0 "vxi11 = $Gateway$\r$\n"
  FileClose $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "PrologixDriver" 1
SectionEnd

Function .onInit
  StrCpy $AdapterPort "COM3"
  StrCpy $Gateway ""
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PROLOGIX=" $1
  ${IfNot} ${Errors}
    StrCpy $AdapterPort $1
    !insertmacro SelectSection ${SecPrologix}
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/VXI11=" $1
  ${IfNot} ${Errors}
    StrCpy $Gateway $1
    !insertmacro SelectSection ${SecGateway}
  ${EndIf}
FunctionEnd

Function GatewayPage
  ${IfNot} ${SectionIsSelected} ${SecGateway}
    Abort
  ${EndIf}
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 36u "The LAN/GPIB gateway's host name or IP address, such as 192.168.1.50, followed by /hpib for an HP E2050A (the E5810A/B and the ICS 8065 use gpib0, the default). It is kept in prologix.conf beside the program."
  Pop $0
  ${NSD_CreateText} 0 40u 60% 12u $Gateway
  Pop $GatewayField
  nsDialogs::Show
FunctionEnd

Function GatewayLeave
  ${NSD_GetText} $GatewayField $Gateway
  ${If} $Gateway == ""
    MessageBox MB_ICONEXCLAMATION|MB_OK "Please give the gateway's host name or IP address."
    Abort
  ${EndIf}
FunctionEnd

Function AdapterPortPage
  ${IfNot} ${SectionIsSelected} ${SecPrologix}
    Abort
  ${EndIf}
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 36u "The port of the GPIB adapter: COM3 (see Ports (COM & LPT) in the Device Manager), or the address of a Prologix GPIB-ETHERNET such as 192.168.1.20:1234. It is kept in prologix.conf beside the program."
  Pop $0
  ${NSD_CreateText} 0 40u 60% 12u $AdapterPort
  Pop $AdapterPortField
  nsDialogs::Show
FunctionEnd

Function AdapterPortLeave
  ${NSD_GetText} $AdapterPortField $AdapterPort
  ${If} $AdapterPort == ""
    MessageBox MB_ICONEXCLAMATION|MB_OK "Please give the port of the GPIB adapter."
    Abort
  ${EndIf}
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Nicolet 2081\Nicolet 2081.lnk"
  Delete "$SMPROGRAMS\Nicolet 2081\Visionneuse Nicolet 2081.lnk"
  Delete "$SMPROGRAMS\Nicolet 2081\Uninstall.lnk"
  RMDir "$SMPROGRAMS\Nicolet 2081"
  ; Only what the installer put there: files of the user's own stay.
!include "${STAGE}.files.nsh"
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "PrologixDriver"
  ${If} $0 == 1
    Delete "$INSTDIR\GPIB-32.dll"
    Delete "$INSTDIR\prologix.conf"
  ${EndIf}
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
