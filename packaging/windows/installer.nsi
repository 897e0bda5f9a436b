; The installer of the Windows program, in Russian or English after the language of
; Windows. For the user alone by default, with no administrator needed: the program in
; %LOCALAPPDATA%\Programs\Vandorisema, the norms and the help in %APPDATA%\Vandorisema,
; the entries under HKCU. For all users (asked for on its page or by /AllUsers, and then
; with the administrator's rights): the program in Program Files, the data in
; %PROGRAMDATA%\Vandorisema, the entries under HKLM. The folder of an earlier install is
; remembered, so an update replaces that copy where it is; where only a copy for all users
; is there, the update is for all users. /CurrentUser chooses the user alone without asking.
;
; The Start-menu shortcut opens a console of 80 x 25 in the user's profile and the program
; moves on to the user's Documents\Vandorisema, made on its first start, where the sheets go.
Unicode true
; A 64-bit installer for a 64-bit program: it also runs where no 32-bit subsystem is.
Target amd64-unicode
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "nsDialogs.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vandorisema"
!define PRODUCT_KEY "Software\Vandorisema"
!define PUBLISHER "The Vandorisema developers"

Name "Vandorisema ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Vandorisema"
InstallDirRegKey HKCU "${PRODUCT_KEY}" "InstallDir"
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma
BrandingText "Vandorisema ${VERSION}"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"

Var AllUsers      ; 1: for every user of the PC
Var ModeChosen    ; 1: the command line chose, so the page does not ask
Var RadioJustMe
Var RadioEveryone

!define MUI_LICENSEPAGE_TEXT_BOTTOM "$(LicenceBottom)"
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
Page custom ModePage ModeLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "$(FinishTitle)"
!define MUI_FINISHPAGE_TEXT "$(FinishText)"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; English where Windows speaks neither language.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

LangString LicenceBottom ${LANG_ENGLISH} "Vandorisema is free software under the GNU GPL, version 3 or later. You need not accept the licence to use the program; it tells what you may do when you pass the program on."
LangString LicenceBottom ${LANG_RUSSIAN} "Вандорисема — свободная программа под лицензией GNU GPL версии 3 или более поздней. Для работы с программой принимать лицензию не нужно; она говорит, что можно делать, передавая программу другим."
LangString ModeTitle ${LANG_ENGLISH} "Who will use Vandorisema?"
LangString ModeTitle ${LANG_RUSSIAN} "Для кого установить Вандорисему?"
LangString ModeSubtitle ${LANG_ENGLISH} "Install it for yourself, or for every user of this computer."
LangString ModeSubtitle ${LANG_RUSSIAN} "Только для вас или для всех пользователей этого компьютера."
LangString ModeJustMe ${LANG_ENGLISH} "Just for me (no administrator needed)"
LangString ModeJustMe ${LANG_RUSSIAN} "Только для меня (права администратора не нужны)"
LangString ModeEveryone ${LANG_ENGLISH} "For everyone who uses this computer (asks for the administrator's rights)"
LangString ModeEveryone ${LANG_RUSSIAN} "Для всех пользователей компьютера (потребуются права администратора)"
LangString FinishTitle ${LANG_ENGLISH} "Vandorisema is installed"
LangString FinishTitle ${LANG_RUSSIAN} "Вандорисема установлена"
LangString FinishText ${LANG_ENGLISH} "Start it from the Start menu: Vandorisema.$\r$\n$\r$\nThe sheets you save go to your Documents\Vandorisema folder, which the program makes on its first start.$\r$\n$\r$\nThe norms (baza.dat) are in $APPDATA\Vandorisema: a copy of your own there is never overwritten by an update."
LangString FinishText ${LANG_RUSSIAN} "Запуск — из меню «Пуск»: Vandorisema.$\r$\n$\r$\nСохранённые листы результатов попадают в вашу папку «Документы\Vandorisema»; программа создаёт её при первом запуске.$\r$\n$\r$\nНормы (baza.dat) лежат в $APPDATA\Vandorisema: ваши собственные нормы там обновление не заменяет."
LangString AskNorms ${LANG_ENGLISH} "Remove the norms file baza.dat too? It may hold norms of your own.$\r$\n$\r$\n$APPDATA\Vandorisema\baza.dat"
LangString AskNorms ${LANG_RUSSIAN} "Удалить и файл норм baza.dat? В нём могут быть ваши собственные нормы.$\r$\n$\r$\n$APPDATA\Vandorisema\baza.dat"
LangString AskSheets ${LANG_ENGLISH} "Remove your saved sheets too, the whole folder?$\r$\n$\r$\n$DOCUMENTS\Vandorisema"
LangString AskSheets ${LANG_RUSSIAN} "Удалить и сохранённые листы результатов, всю папку?$\r$\n$\r$\n$DOCUMENTS\Vandorisema"
LangString NeedsAdmin ${LANG_ENGLISH} "Installing for every user needs the administrator's rights, which Windows did not give."
LangString NeedsAdmin ${LANG_RUSSIAN} "Для установки для всех пользователей нужны права администратора, а Windows их не дала."

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Vandorisema"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Vandorisema ${VERSION} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "© 2026 ${PUBLISHER}. GNU GPL version 3 or later."

; The places of the chosen kind of install: the shell's folders of the user or of all
; users, and the folder of an earlier install of that kind. A folder given with /D stays.
Function UseMode
  SetShellVarContext current
  StrCpy $2 "$LOCALAPPDATA\Programs\Vandorisema"
  ReadRegStr $1 HKCU "${PRODUCT_KEY}" "InstallDir"
  ReadRegStr $0 HKLM "${PRODUCT_KEY}" "InstallDir"
  ${If} $AllUsers == 1
    ${If} $INSTDIR == $2
    ${OrIf} $INSTDIR == $1
      StrCpy $INSTDIR "$PROGRAMFILES64\Vandorisema"
      ${If} $0 != ""
        StrCpy $INSTDIR $0
      ${EndIf}
    ${EndIf}
    SetShellVarContext all
  ${Else}
    ${If} $INSTDIR == "$PROGRAMFILES64\Vandorisema"
    ${OrIf} $INSTDIR == $0
      StrCpy $INSTDIR $2
      ${If} $1 != ""
        StrCpy $INSTDIR $1
      ${EndIf}
    ${EndIf}
  ${EndIf}
FunctionEnd

Function un.UseMode
  ${If} $AllUsers == 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

; An install for all users without the administrator's rights starts the installer (or
; the uninstaller) again, asking Windows for them, with the same options; this copy ends.
!macro Elevate UN
Function ${UN}Elevate
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    ${GetParameters} $1
    !if "${UN}" == "un."
      StrCpy $2 "$INSTDIR\uninstall.exe"
    !else
      StrCpy $2 "$EXEPATH"
    !endif
    ClearErrors
    ExecShellWait "runas" "$2" "$1 /AllUsers"
    ${If} ${Errors}
      MessageBox MB_OK|MB_ICONSTOP "$(NeedsAdmin)" /SD IDOK
      SetErrorLevel 5
    ${EndIf}
    Quit
  ${EndIf}
FunctionEnd
!macroend
!insertmacro Elevate ""
!insertmacro Elevate "un."

!macro ReadMode
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
    StrCpy $ModeChosen 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/CurrentUser" $R1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 0
    StrCpy $ModeChosen 1
  ${EndIf}
!macroend

Function .onInit
  StrCpy $AllUsers 0
  StrCpy $ModeChosen 0
  !insertmacro ReadMode
  ; A copy for all users and none for this user alone (the earlier installers knew only
  ; that kind): the update is for all users too, so that it replaces that copy.
  ${If} $ModeChosen != 1
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "UninstallString"
    ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "UninstallString"
    ${If} $0 != ""
    ${AndIf} $1 == ""
      StrCpy $AllUsers 1
    ${EndIf}
  ${EndIf}
  ; Asked for all users without the page (which asks on leaving it): the rights now.
  ${If} $AllUsers == 1
    ${If} $ModeChosen == 1
    ${OrIf} ${Silent}
      Call Elevate
    ${EndIf}
  ${EndIf}
  Call UseMode
FunctionEnd

Function ModePage
  ${If} $ModeChosen == 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "$(ModeTitle)" "$(ModeSubtitle)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 12u 100% 14u "$(ModeJustMe)"
  Pop $RadioJustMe
  ${NSD_CreateRadioButton} 0 36u 100% 14u "$(ModeEveryone)"
  Pop $RadioEveryone
  ${If} $AllUsers == 1
    ${NSD_Check} $RadioEveryone
  ${Else}
    ${NSD_Check} $RadioJustMe
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModeLeave
  ${NSD_GetState} $RadioEveryone $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $AllUsers 1
    Call Elevate
  ${Else}
    StrCpy $AllUsers 0
  ${EndIf}
  Call UseMode
FunctionEnd

Section "Vandorisema"
  SetOutPath "$INSTDIR"
  File "${STAGE}\vandorisema.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\dose.schema.json"
  ; The data: the user's %APPDATA% or, for all users, %PROGRAMDATA%.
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
  ; The shortcut starts in the profile of whoever opens it (the folder is always there);
  ; the program moves on to that user's Documents\Vandorisema.
  StrCpy $OUTDIR "%USERPROFILE%"
  CreateShortcut "$SMPROGRAMS\Vandorisema\Vandorisema.lnk" "$SYSDIR\cmd.exe" \
    '/c "set "VANDORISEMA_START_IN=Documents" & title Vandorisema & mode con cols=80 lines=25 & "$INSTDIR\vandorisema.exe""' \
    "$INSTDIR\vandorisema.exe"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ${If} $AllUsers == 1
    StrCpy $0 "/AllUsers"
  ${Else}
    StrCpy $0 "/CurrentUser"
  ${EndIf}
  WriteRegStr SHCTX "${PRODUCT_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Vandorisema"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vandorisema.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" $0'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" $0 /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $1
SectionEnd

Function un.onInit
  StrCpy $AllUsers 0
  StrCpy $ModeChosen 0
  !insertmacro ReadMode
  ${If} $AllUsers == 1
    Call un.Elevate
  ${EndIf}
  Call un.UseMode
FunctionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Vandorisema\Vandorisema.lnk"
  RMDir "$SMPROGRAMS\Vandorisema"
  Delete "$INSTDIR\vandorisema.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\dose.schema.json"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The shipped help goes; the norms only when the doctor says so (a silent uninstall
  ; keeps them), since they may be the doctor's own.
  Delete "$APPDATA\Vandorisema\valthelp.dat"
  ${If} ${FileExists} "$APPDATA\Vandorisema\baza.dat"
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$(AskNorms)" /SD IDNO IDNO keepNorms
    Delete "$APPDATA\Vandorisema\baza.dat"
  keepNorms:
  ${EndIf}
  RMDir "$APPDATA\Vandorisema"
  ; The sheets of the user who uninstalls, the same way.
  SetShellVarContext current
  ${If} ${FileExists} "$DOCUMENTS\Vandorisema\*.*"
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$(AskSheets)" /SD IDNO IDNO keepSheets
    RMDir /r "$DOCUMENTS\Vandorisema"
  keepSheets:
  ${EndIf}
  Call un.UseMode
  DeleteRegKey HKCU "Console\Vandorisema"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  DeleteRegKey SHCTX "${PRODUCT_KEY}"
SectionEnd
