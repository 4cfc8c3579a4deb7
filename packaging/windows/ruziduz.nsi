; The setup program of ruziduz for 64-bit Windows, made by makensis (Debian's
; nsis) from packaging/windows/CMakeLists.txt with:
;   VERSION   the project's version, as the Debian package has it
;   PROGRAMS  the folder holding the stripped programs
;   OUTFILE   the setup program to write
;   WINDOW    defined when the window program ruziduz.exe is among them
;
; It installs into Program Files\ruziduz for every user, puts the window in
; the Start menu, registers the uninstaller with "Apps & features" and, when
; the user ticks it, adds the folder to the system PATH so that ruziduz-cli
; runs from any console. `setup.exe /S` installs silently (/PATH adds the
; folder to PATH; /D=FOLDER, last, chooses the folder); `uninstall.exe /S`
; removes it all silently. The user's
; settings and store (%APPDATA%\ruziduz, %LOCALAPPDATA%\ruziduz) are theirs
; and stay.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ruziduz"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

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

Name "ruziduz ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\ruziduz"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "ruziduz"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "ruziduz setup"
VIAddVersionKey "LegalCopyright" "ruziduz developers"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

Section "ruziduz" SectionPrograms
  SectionIn RO
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${PROGRAMS}\ruziduz-cli.exe"
!ifdef WINDOW
  File "${PROGRAMS}\ruziduz.exe"
  CreateShortCut "$SMPROGRAMS\ruziduz.lnk" "$INSTDIR\ruziduz.exe"
!endif
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "ruziduz"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "ruziduz developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
!ifdef WINDOW
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ruziduz.exe"
!else
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ruziduz-cli.exe"
!endif
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The PATH as read comes back cut at NSIS's string length: one that long is
; left alone rather than written back shortened. The folder goes in once: a
; reinstall that finds it there, however written, changes nothing.
Section /o "Add ruziduz-cli to PATH" SectionPath
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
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
  WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$2"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedToPath" 1
  SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=5000
  Goto done
  tooLong:
  DetailPrint "PATH is too long to change here: add $INSTDIR to it by hand."
  done:
SectionEnd

; /PATH on the command line ticks the PATH part, for a silent install.
Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PATH" $1
  IfErrors +2
  SectionSetFlags ${SectionPath} ${SF_SELECTED}
FunctionEnd

LangString DescriptionPrograms ${LANG_ENGLISH} "The window program and the batch command ruziduz-cli."
LangString DescriptionPrograms ${LANG_SIMPCHINESE} "窗口程序和批处理命令 ruziduz-cli。"
LangString DescriptionPath ${LANG_ENGLISH} "Lets ruziduz-cli run from any console."
LangString DescriptionPath ${LANG_SIMPCHINESE} "在任何命令行窗口中都可以运行 ruziduz-cli。"
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPrograms} $(DescriptionPrograms)
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPath} $(DescriptionPath)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
  SetShellVarContext all
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "AddedToPath"
  IntCmp $0 1 0 pathDone pathDone
  ReadRegStr $1 HKLM "${ENVIRONMENT_KEY}" "Path"
  StrLen $3 $1
  IntOp $4 ${NSIS_MAX_STRLEN} - 1
  IntCmp $3 $4 pathDone 0 pathDone
  StrCpy $PathIn $1
  Call un.PathWithoutFolder
  StrCmp $PathFound 1 0 pathDone
  WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$PathOut"
  SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=5000
  pathDone:
  Delete "$SMPROGRAMS\ruziduz.lnk"
  Delete "$INSTDIR\ruziduz.exe"
  Delete "$INSTDIR\ruziduz-cli.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
