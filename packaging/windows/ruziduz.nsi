; The setup program of ruziduz for 64-bit Windows, made by makensis (Debian's
; nsis) from packaging/windows/CMakeLists.txt with:
;   VERSION    the project's version, as the Debian package has it
;   PROGRAMS   the folder holding the stripped programs
;   OUTFILE    the setup program to write
;   ICON       the programs' icon, which the setup and uninstall programs show
;   COMPANY    the copyright holder, and COPYRIGHT the copyright line
;   WINDOW     defined when the window program ruziduz.exe is among them
;
; It installs in one of two ways, chosen on its first page or with /ALLUSERS
; or /CURRENTUSER on the command line:
;   all users     Program Files\ruziduz, every user's Start menu, the
;                 uninstall entry under HKLM and the system PATH; needs an
;                 administrator
;   current user  %LOCALAPPDATA%\Programs\ruziduz, the user's Start menu, the
;                 uninstall entry under HKCU and the user's PATH; needs none
; Run again, it upgrades an install it finds in the same way; with neither
; option it installs for all users when it runs as an administrator and for
; the current user otherwise, unless only a current-user install exists.
; When the user ticks it, the folder goes on PATH so that ruziduz-cli runs
; from any console. `setup.exe /S` installs silently (/PATH adds the folder
; to PATH; /D=FOLDER, last, chooses the folder); `uninstall.exe /S` removes
; silently what its install put in place, and nothing of another install.
; The user's settings and store (%APPDATA%\ruziduz, %LOCALAPPDATA%\ruziduz)
; are theirs and stay.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; Administrators are asked to elevate, so that an all-users install can
; write Program Files and HKLM; anyone else runs as themselves and installs
; for themselves.
RequestExecutionLevel highest

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "nsDialogs.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ruziduz"
!define SYSTEM_ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
!define USER_ENVIRONMENT_KEY "Environment"
; What Windows answers when a program needs an administrator it has not got.
!define ERROR_ELEVATION_REQUIRED 740

; PATH is a list of entries separated by ";". An entry names our folder when
; it equals $INSTDIR once trailing "\" are dropped from both, letter case
; ignored (StrCmp ignores it; so does Windows in folder names). Only whole
; entries are compared, so "C:\Program Files\ruziduz-portable\bin" is not
; ours; every other entry, an empty one included, goes back byte for byte.
Var PathIn     ; the PATH to look through
Var PathOut    ; PathIn without our entries
Var PathFound  ; 1 when PathIn held one of our entries, else 0
Var PathEntry  ; what DropTrailingBackslashes works on

!macro PATH_WITHOUT_FOLDER UN
Function ${UN}PathWithoutFolder
  Push $0  ; where the current entry ends
  Push $1  ; where it begins
  Push $2  ; the character that ends it: ";" or none
  Push $3  ; the entry as written
  Push $4  ; how many entries are kept
  Push $5  ; $INSTDIR without trailing "\"
  StrCpy $PathEntry $INSTDIR
  Call ${UN}DropTrailingBackslashes
  StrCpy $5 $PathEntry
  StrCpy $PathOut ""
  StrCpy $PathFound 0
  StrCpy $4 0
  StrCpy $0 0
  StrCpy $1 0
  scan:
    StrCpy $2 $PathIn 1 $0
    StrCmp $2 ";" entryEnd
    StrCmp $2 "" entryEnd
    IntOp $0 $0 + 1
    Goto scan
  entryEnd:
    ; StrCpy with a length of 0 would copy everything to the end.
    IntOp $3 $0 - $1
    IntCmp $3 0 emptyEntry
    StrCpy $3 $PathIn $3 $1
    Goto compare
  emptyEntry:
    StrCpy $3 ""
  compare:
    StrCpy $PathEntry $3
    Call ${UN}DropTrailingBackslashes
    StrCmp $PathEntry "" keep
    StrCmp $PathEntry $5 0 keep
    StrCpy $PathFound 1
    Goto next
  keep:
    IntCmp $4 0 firstKept
    StrCpy $PathOut "$PathOut;$3"
    Goto kept
  firstKept:
    StrCpy $PathOut $3
  kept:
    IntOp $4 $4 + 1
  next:
    StrCmp $2 "" finished
    IntOp $0 $0 + 1
    StrCpy $1 $0
    Goto scan
  finished:
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; PathEntry without the "\" it ends in.
Function ${UN}DropTrailingBackslashes
  Push $0
  loop:
    StrCpy $0 $PathEntry 1 -1
    StrCmp $0 '\' 0 done
    StrCpy $PathEntry $PathEntry -1
    Goto loop
  done:
  Pop $0
FunctionEnd
!macroend
!insertmacro PATH_WITHOUT_FOLDER ""
!insertmacro PATH_WITHOUT_FOLDER "un."

; The install mode: all users (1) or the current user (0). It picks the
; shell folders ($SMPROGRAMS, $LOCALAPPDATA), the registry root SHCTX and the
; PATH that the sections and the uninstaller work on.
Var AllUsers
Var IsAdmin          ; 1 when this process may write Program Files and HKLM
Var EnvironmentKey   ; the key under SHCTX whose Path holds the PATH of the mode
Var GivenInstDir     ; the folder /D named, or empty
Var Registered       ; uninstaller: 1 when an uninstall entry names its folder
Var ModeAllUsersButton
Var ModeCurrentUserButton

!macro INSTALL_MODE UN
Function ${UN}CheckAdmin
  UserInfo::GetAccountType
  Pop $0
  StrCpy $IsAdmin 0
  ${If} $0 == "Admin"
    StrCpy $IsAdmin 1
  ${EndIf}
FunctionEnd

; Sets the shell folders, SHCTX and EnvironmentKey to AllUsers.
Function ${UN}UseMode
  ${If} $AllUsers == 1
    SetShellVarContext all
    StrCpy $EnvironmentKey "${SYSTEM_ENVIRONMENT_KEY}"
  ${Else}
    SetShellVarContext current
    StrCpy $EnvironmentKey "${USER_ENVIRONMENT_KEY}"
  ${EndIf}
FunctionEnd

; An all-users install or uninstall without an administrator would fail half
; way: it stops before it starts, silently too, with Windows' own code.
Function ${UN}RefuseWithoutAdmin
  ${If} $AllUsers == 1
  ${AndIf} $IsAdmin == 0
    MessageBox MB_ICONSTOP "$(NeedsAdministrator)" /SD IDOK
    SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
    Quit
  ${EndIf}
FunctionEnd
!macroend
!insertmacro INSTALL_MODE ""
!insertmacro INSTALL_MODE "un."

; Uses AllUsers; the folder is the one /D named, else the one an install of
; this mode was made in, else the mode's own.
Function ApplyMode
  Call UseMode
  ${If} $GivenInstDir != ""
    StrCpy $INSTDIR $GivenInstDir
    Return
  ${EndIf}
  ReadRegStr $INSTDIR SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $INSTDIR != ""
    Return
  ${EndIf}
  ${If} $AllUsers == 1
    StrCpy $INSTDIR "$PROGRAMFILES64\ruziduz"
  ${Else}
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\ruziduz"
  ${EndIf}
FunctionEnd

Name "ruziduz ${VERSION}"
OutFile "${OUTFILE}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "ruziduz"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "ruziduz setup"
VIAddVersionKey "CompanyName" "${COMPANY}"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}"

Page custom ModePage ModePageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

; The first page: for all users or for the current user. Without an
; administrator the first choice is greyed out and says why.
Function ModePage
  !insertmacro MUI_HEADER_TEXT "$(ModeTitle)" "$(ModeSubtitle)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateFirstRadioButton} 0 0 100% 24u "$(ModeAllUsers)"
  Pop $ModeAllUsersButton
  ${NSD_CreateAdditionalRadioButton} 0 30u 100% 24u "$(ModeCurrentUser)"
  Pop $ModeCurrentUserButton
  ${If} $IsAdmin == 0
    EnableWindow $ModeAllUsersButton 0
    ${NSD_CreateLabel} 12u 60u 95% 24u "$(NeedsAdministrator)"
    Pop $0
  ${EndIf}
  ${If} $AllUsers == 1
    ${NSD_Check} $ModeAllUsersButton
  ${Else}
    ${NSD_Check} $ModeCurrentUserButton
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $ModeAllUsersButton $0
  StrCpy $AllUsers 0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $AllUsers 1
  ${EndIf}
  Call ApplyMode
FunctionEnd

Section "ruziduz" SectionPrograms
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${PROGRAMS}\ruziduz-cli.exe"
!ifdef WINDOW
  File "${PROGRAMS}\ruziduz.exe"
  CreateShortCut "$SMPROGRAMS\ruziduz.lnk" "$INSTDIR\ruziduz.exe"
!endif
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "ruziduz"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
!ifdef WINDOW
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ruziduz.exe"
!else
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ruziduz-cli.exe"
!endif
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The PATH as read comes back cut at NSIS's string length: one that long is
; left alone rather than written back shortened. The folder goes in once: a
; reinstall that finds it there, however written, changes nothing.
Section /o "$(PathSectionName)" SectionPath
  ReadRegStr $0 SHCTX $EnvironmentKey "Path"
  StrLen $1 $0
  IntCmp $1 ${NSIS_MAX_STRLEN} 0 0 tooLong
  IntOp $1 ${NSIS_MAX_STRLEN} - 1
  StrLen $2 "$0;$INSTDIR"
  IntCmp $2 $1 0 0 tooLong
  StrCpy $PathIn $0
  Call PathWithoutFolder
  StrCmp $PathFound 1 done
  ; No empty entry before ours when PATH is empty or already ends in ";".
  StrCpy $2 "$0;$INSTDIR"
  StrCpy $3 $0 1 -1
  StrCmp $3 ";" 0 +2
  StrCpy $2 "$0$INSTDIR"
  StrCmp $0 "" 0 +2
  StrCpy $2 "$INSTDIR"
  WriteRegExpandStr SHCTX $EnvironmentKey "Path" "$2"
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "AddedToPath" 1
  SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=5000
  Goto done
  tooLong:
  DetailPrint "PATH is too long to change here: add $INSTDIR to it by hand."
  done:
SectionEnd

; /PATH ticks the PATH part and /ALLUSERS or /CURRENTUSER choose the mode,
; for a silent install; both modes at once is refused.
Function .onInit
  StrCpy $GivenInstDir $INSTDIR
  Call CheckAdmin
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PATH" $1
  IfErrors +2
  SectionSetFlags ${SectionPath} ${SF_SELECTED}
  ClearErrors
  ${GetOptions} $0 "/ALLUSERS" $1
  StrCpy $2 1
  IfErrors 0 +2
  StrCpy $2 0
  ClearErrors
  ${GetOptions} $0 "/CURRENTUSER" $1
  StrCpy $3 1
  IfErrors 0 +2
  StrCpy $3 0
  ReadRegStr $4 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $5 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $2 == 1
  ${AndIf} $3 == 1
    MessageBox MB_ICONSTOP "$(BothModes)" /SD IDOK
    SetErrorLevel 2
    Quit
  ${ElseIf} $2 == 1
    StrCpy $AllUsers 1
  ${ElseIf} $3 == 1
    StrCpy $AllUsers 0
  ${ElseIf} $5 != ""
  ${AndIf} $4 == ""
    StrCpy $AllUsers 0
  ${Else}
    StrCpy $AllUsers $IsAdmin
  ${EndIf}
  Call RefuseWithoutAdmin
  Call ApplyMode
FunctionEnd

LangString PathSectionName ${LANG_ENGLISH} "Add ruziduz-cli to PATH"
LangString PathSectionName ${LANG_SIMPCHINESE} "将 ruziduz-cli 添加到 PATH"
LangString DescriptionPrograms ${LANG_ENGLISH} "The window program and the batch command ruziduz-cli."
LangString DescriptionPrograms ${LANG_SIMPCHINESE} "窗口程序和批处理命令 ruziduz-cli。"
LangString DescriptionPath ${LANG_ENGLISH} "Lets ruziduz-cli run from any console."
LangString DescriptionPath ${LANG_SIMPCHINESE} "在任何命令行窗口中都可以运行 ruziduz-cli。"
LangString ModeTitle ${LANG_ENGLISH} "Install for whom"
LangString ModeTitle ${LANG_SIMPCHINESE} "为谁安装"
LangString ModeSubtitle ${LANG_ENGLISH} "Choose who may use ruziduz on this computer."
LangString ModeSubtitle ${LANG_SIMPCHINESE} "选择这台电脑上哪些用户可以使用 ruziduz。"
LangString ModeAllUsers ${LANG_ENGLISH} "For all users (in Program Files; needs an administrator)"
LangString ModeAllUsers ${LANG_SIMPCHINESE} "为所有用户安装（安装到 Program Files；需要管理员权限）"
LangString ModeCurrentUser ${LANG_ENGLISH} "Just for me (in my own folder; no administrator needed)"
LangString ModeCurrentUser ${LANG_SIMPCHINESE} "仅为我安装（安装到我自己的文件夹；不需要管理员权限）"
LangString NeedsAdministrator ${LANG_ENGLISH} "Installing or removing ruziduz for all users needs an administrator: run the program as administrator."
LangString NeedsAdministrator ${LANG_SIMPCHINESE} "为所有用户安装或卸载 ruziduz 需要管理员权限：请以管理员身份运行本程序。"
LangString BothModes ${LANG_ENGLISH} "/ALLUSERS and /CURRENTUSER exclude each other: give one of them."
LangString BothModes ${LANG_SIMPCHINESE} "/ALLUSERS 和 /CURRENTUSER 不能同时使用：请只给出其中一个。"
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPrograms} $(DescriptionPrograms)
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPath} $(DescriptionPath)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; The uninstaller's mode is that of the uninstall entry naming its folder.
; With none (the entry was removed, or a later install elsewhere replaced
; it) it takes away its files only: the registry, PATH and Start menu may
; belong to another install.
Function un.onInit
  Call un.CheckAdmin
  StrCpy $Registered 1
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    StrCpy $AllUsers 0
  ${ElseIf} $1 == $INSTDIR
    StrCpy $AllUsers 1
  ${Else}
    StrCpy $Registered 0
    StrCpy $AllUsers 0
  ${EndIf}
  Call un.RefuseWithoutAdmin
  Call un.UseMode
FunctionEnd

; An emptied user PATH goes with its value, which the install may have made;
; the system PATH is never left empty that way, so it is written back.
Section "Uninstall"
  StrCmp $Registered 1 0 pathDone
  ReadRegDWORD $0 SHCTX "${UNINSTALL_KEY}" "AddedToPath"
  IntCmp $0 1 0 pathDone pathDone
  ReadRegStr $1 SHCTX $EnvironmentKey "Path"
  StrLen $3 $1
  IntOp $4 ${NSIS_MAX_STRLEN} - 1
  IntCmp $3 $4 pathDone 0 pathDone
  StrCpy $PathIn $1
  Call un.PathWithoutFolder
  StrCmp $PathFound 1 0 pathDone
  ${If} $PathOut == ""
  ${AndIf} $AllUsers == 0
    DeleteRegValue SHCTX $EnvironmentKey "Path"
  ${Else}
    WriteRegExpandStr SHCTX $EnvironmentKey "Path" "$PathOut"
  ${EndIf}
  SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=5000
  pathDone:
  ${If} $Registered == 1
    Delete "$SMPROGRAMS\ruziduz.lnk"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ${EndIf}
  Delete "$INSTDIR\ruziduz.exe"
  Delete "$INSTDIR\ruziduz-cli.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
