; The Windows installer: the licence to accept, then per machine, under
; Program Files (the 32-bit one, as the programs are 32-bit), a Start-menu
; entry with the program's icon, and an uninstaller that leaves nothing
; behind. makensis gets VERSION, STAGE (the folder of files to install),
; OUTFILE and WINDOW (1 when the window program is among the files).
Unicode true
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
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\Nicolet 2081"
!if ${WINDOW} == 1
  CreateShortcut "$SMPROGRAMS\Nicolet 2081\Nicolet 2081.lnk" "$INSTDIR\nicolet2081.exe" "" "$INSTDIR\nicolet2081.ico"
!else
  ; Without the window, the entry opens a console in the program's folder.
  CreateShortcut "$SMPROGRAMS\Nicolet 2081\Nicolet 2081.lnk" "$SYSDIR\cmd.exe" '/k "cd /d "$INSTDIR" && nicolet2081-cli --help"' "$INSTDIR\nicolet2081.ico"
!endif
  CreateShortcut "$SMPROGRAMS\Nicolet 2081\Uninstall.lnk" "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Nicolet 2081"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\nicolet2081.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Nicolet 2081\Nicolet 2081.lnk"
  Delete "$SMPROGRAMS\Nicolet 2081\Uninstall.lnk"
  RMDir "$SMPROGRAMS\Nicolet 2081"
  ; Only what the installer put there: files of the user's own stay.
!include "${STAGE}.files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
