; The installer: the program in Program Files, the data in %PROGRAMDATA%\Vandorisema,
; a Start-menu shortcut that opens it in a console of 80 x 25.
Unicode true
; A 64-bit installer for a 64-bit program: it also runs where no 32-bit subsystem is.
Target amd64-unicode
!include "x64.nsh"
Name "Vandorisema ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Vandorisema"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Vandorisema"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${STAGE}\vandorisema.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  SetOutPath "$APPDATA\Vandorisema"
  ; A doctor's own norms are never overwritten by an update.
  SetOverwrite off
  File "${STAGE}\baza.dat"
  SetOverwrite on
  File "${STAGE}\valthelp.dat"
  ; The console of the shortcut: 80 x 25 (conhost reads these for the program's title).
  WriteRegDWORD HKCU "Console\Vandorisema" "ScreenBufferSize" 0x00190050
  WriteRegDWORD HKCU "Console\Vandorisema" "WindowSize" 0x00190050
  CreateDirectory "$SMPROGRAMS\Vandorisema"
  CreateShortcut "$SMPROGRAMS\Vandorisema\Vandorisema.lnk" "$SYSDIR\cmd.exe" '/c "title Vandorisema & mode con cols=80 lines=25 & "$INSTDIR\vandorisema.exe""' "$INSTDIR\vandorisema.exe"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vandorisema" "DisplayName" "Vandorisema"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vandorisema" "UninstallString" '"$INSTDIR\uninstall.exe"'
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Vandorisema\Vandorisema.lnk"
  RMDir "$SMPROGRAMS\Vandorisema"
  Delete "$INSTDIR\vandorisema.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The data stay: they may hold the doctor's own norms.
  DeleteRegKey HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vandorisema"
SectionEnd
