; The Windows installer: both programs into Program Files, a Start-menu shortcut to the window,
; an entry in the installed programs with an uninstaller, and (a component, on by default) the
; program folder on the installing user's own PATH. `/S` installs and uninstalls silently.
; makensis -DVERSION=1.0.0 -DSTAGE=<folder with the files> -DICON=<.ico> -DOUTFILE=<setup.exe>
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include LogicLib.nsh
!include MUI2.nsh
!include WinMessages.nsh

!define NAME "ORVA Demo Project Configuration Conversion Tool"
!define SHORT_NAME "ORVA Demo Config"
!define PUBLISHER "The ORVA Demo Project Configuration Conversion Tool developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\orva-demo-config"

!define SHORTCUT "$SMPROGRAMS\${SHORT_NAME}.lnk"
; The user's own environment (HKCU\Environment) and where the installer notes the PATH entry it
; added there, so that the uninstaller takes off that entry and no other.
!define ENVIRONMENT_KEY "Environment"
!define OWN_KEY "Software\orva-demo-config"

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
; The 64-bit installer's $PROGRAMFILES is the 64-bit Program Files.
InstallDir "$PROGRAMFILES\${SHORT_NAME}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${NAME} ${VERSION} Setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}; MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
; The programs are always installed; their folder on the user's PATH is a choice, on by default
; (and what a silent install does).
!define MUI_PAGE_HEADER_SUBTEXT "Choose whether orva-transfer goes on your PATH."
!define MUI_COMPONENTSPAGE_TEXT_TOP "On your PATH, orva-transfer runs by its name from any new \
    Command Prompt or PowerShell window. Only your own user's PATH is changed; uninstalling \
    takes the entry off again."
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; No "run now" box: the window would run elevated, in the installer's folder. The program's full
; name does not fit the heading ("Completing ... Setup" ran into a third line that was cut off):
; it names the program shortly, with room for three lines should a larger font need them.
!define MUI_FINISHPAGE_TITLE "Completing the ${SHORT_NAME} ${VERSION} Setup"
!define MUI_FINISHPAGE_TITLE_3LINES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The shortcut goes to every user's Start menu, as the programs are installed for everyone.
Function .onInit
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

; The window keeps ORVA_MELOX.ini in the folder it was started in, and its users may not write
; into Program Files: the shortcut starts it in the user's own folder instead. (CreateShortcut can
; only give the output folder, so the shortcut is opened again through IShellLinkW and
; IPersistFile: method 9 is SetWorkingDirectory, 5 Load, 6 Save, 2 Release.)
Function StartInUserFolder
  System::Call "ole32::CoCreateInstance(g '{00021401-0000-0000-C000-000000000046}', p 0, i 1, \
      g '{000214F9-0000-0000-C000-000000000046}', *p .r1) i .r0"
  ${If} $0 = 0
    System::Call "$1->0(g '{0000010b-0000-0000-C000-000000000046}', *p .r2) i .r0"
    ${If} $0 = 0
      System::Call "$2->5(w '${SHORTCUT}', i 0) i .r0"
      ${If} $0 = 0
        System::Call "$1->9(w '%USERPROFILE%') i .r0"
        System::Call "$2->6(w '${SHORTCUT}', i 1) i .r0"
      ${EndIf}
      System::Call "$2->2()"
    ${EndIf}
    System::Call "$1->2()"
  ${EndIf}
  ${If} $0 <> 0
    DetailPrint "The shortcut starts in the program's folder (error $0)"
  ${EndIf}
FunctionEnd

; A folder may already hold files of the names this installer writes. They are its own when the
; folder holds this program's installation (a reinstall or an update replaces them); otherwise
; they are the user's, and the installer writes nothing rather than overwrite them, which the
; uninstaller would then delete too. Sets $R0 to the first such file's name, or "" when there is
; none.
!macro FindForeignFile NAME
  ${If} $R0 == ""
  ${AndIf} ${FileExists} "$INSTDIR\${NAME}"
    StrCpy $R0 "${NAME}"
  ${EndIf}
!macroend

Function FindForeignFile
  StrCpy $R0 ""
  ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R1 != ""
  ${AndIf} $R1 == $INSTDIR
    Return
  ${EndIf}
  !insertmacro FindForeignFile "orva-demo-config.exe"
  !insertmacro FindForeignFile "orva-transfer.exe"
  !insertmacro FindForeignFile "README.txt"
  !insertmacro FindForeignFile "LICENSE.txt"
  !insertmacro FindForeignFile "uninstall.exe"
FunctionEnd

!define FOREIGN_FILE_TEXT "The folder $INSTDIR already holds $R0, which this installer did not \
    put there and would replace. Choose an empty folder, or one of its own."

; With the dialog: the folder page stays until a folder without such files is chosen.
Function DirectoryLeave
  Call FindForeignFile
  ${If} $R0 != ""
    MessageBox MB_OK|MB_ICONSTOP "${FOREIGN_FILE_TEXT}"
    Abort
  ${EndIf}
FunctionEnd

Section "Programs and Start-menu shortcut" SectionPrograms
  SectionIn RO
  ; Silently (/S /D=...) no page is shown: the same check, before anything is written; the
  ; installer then ends with exit code 2.
  Call FindForeignFile
  ${If} $R0 != ""
    MessageBox MB_OK|MB_ICONSTOP "${FOREIGN_FILE_TEXT}" /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  SetOutPath "$INSTDIR"
  File "${STAGE}\orva-demo-config.exe"
  File "${STAGE}\orva-transfer.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "${SHORTCUT}" "$INSTDIR\orva-demo-config.exe"
  Call StartInUserFolder

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orva-demo-config.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The PATH entry and its note; the PATH functions are below.
Section "orva-transfer on my PATH" SectionPath
  Call AddPathEntry
SectionEnd

; Only what the installer put there is removed (it never replaces a file it did not put there):
; the folder goes only when nothing else is in it, so a folder the user chose that held other
; files keeps them.
Section "Uninstall"
  Call un.RemovePathEntry
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\orva-demo-config.exe"
  Delete "$INSTDIR\orva-transfer.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; The user's PATH is one value, entries joined by ';'. It is only ever rewritten whole with one
; entry added or taken off, every other entry (empty ones too) kept as it was, in the value's own
; type: REG_EXPAND_SZ keeps %USERPROFILE%-style entries working. A value too long for the
; installer's strings (NSIS_MAX_STRLEN) is never rewritten, since reading it would cut it short.

!macro PathFunctions UN
; $R2: a PATH value; $R3: an entry. Sets $R5 to $R2 without its first entry equal to $R3 (as
; Windows compares names, ignoring case) and $R4 to 1 when there was one, else 0.
Function ${UN}PathWithout
  StrCpy $R5 ""
  StrCpy $R4 0
  StrCpy $R6 ""  ; the entry being read
  StrCpy $R7 0   ; the position in $R2
  StrCpy $R9 0   ; 1 once an entry is in $R5
  StrLen $R8 $R2
  ${Do}
    StrCpy $R1 ""
    ${If} $R7 < $R8
      StrCpy $R1 $R2 1 $R7
    ${EndIf}
    ${If} $R7 >= $R8
    ${OrIf} $R1 == ";"
      ${If} $R4 = 0
      ${AndIf} $R6 == $R3
        StrCpy $R4 1
      ${ElseIf} $R9 = 0
        StrCpy $R5 $R6
        StrCpy $R9 1
      ${Else}
        StrCpy $R5 "$R5;$R6"
      ${EndIf}
      StrCpy $R6 ""
    ${Else}
      StrCpy $R6 "$R6$R1"
    ${EndIf}
    IntOp $R7 $R7 + 1
  ${LoopUntil} $R7 > $R8
FunctionEnd

; Reads the user's PATH: $R2 its value, $R0 its type (1 REG_SZ, 2 REG_EXPAND_SZ, 0 when there is
; none); $R1 is 1 when it can be rewritten safely (no value, or one of those types short enough).
Function ${UN}ReadUserPath
  StrCpy $R0 0
  StrCpy $R2 ""
  StrCpy $R1 1
  ; RegGetValueW with RRF_RT_ANY | RRF_NOEXPAND: the type and the size in bytes, unexpanded.
  System::Call "advapi32::RegGetValueW(p 0x80000001, w '${ENVIRONMENT_KEY}', w 'Path', \
      i 0x1000FFFF, *i .r8, p 0, *i .r9) i .r7"
  ${If} $7 = 2  ; ERROR_FILE_NOT_FOUND
    Return
  ${EndIf}
  ${If} $7 <> 0
  ${OrIf} $8 < 1
  ${OrIf} $8 > 2
    StrCpy $R1 0
    Return
  ${EndIf}
  StrCpy $R0 $8
  ; Room for the value, a ';', a program folder and the end: the longest folder NSIS takes.
  IntOp $9 $9 / 2
  IntOp $9 $9 + 260
  ${If} $9 >= ${NSIS_MAX_STRLEN}
    StrCpy $R1 0
    Return
  ${EndIf}
  ReadRegStr $R2 HKCU "${ENVIRONMENT_KEY}" "Path"
FunctionEnd

; Writes $R5 as the user's PATH in type $R0 (a new value is REG_EXPAND_SZ, as Windows makes it).
Function ${UN}WriteUserPath
  ClearErrors
  ${If} $R0 = 1
    WriteRegStr HKCU "${ENVIRONMENT_KEY}" "Path" $R5
  ${Else}
    WriteRegExpandStr HKCU "${ENVIRONMENT_KEY}" "Path" $R5
  ${EndIf}
  ${If} ${Errors}
    DetailPrint "Your PATH could not be changed."
  ${EndIf}
FunctionEnd

; Takes the entry noted at install ($R3) off the user's PATH, when it is there; with nothing
; left, the value goes too if the installer made it.
Function ${UN}TakeOffNotedEntry
  Call ${UN}ReadUserPath
  ${If} $R1 = 0
    DetailPrint "Your PATH is too long to change here; take $R3 off it yourself."
    MessageBox MB_OK|MB_ICONINFORMATION "Your PATH is too long for the installer to change. \
        Take $R3 off it yourself (Settings, System, About, Advanced system settings, \
        Environment Variables)." /SD IDOK
    Return
  ${EndIf}
  Call ${UN}PathWithout
  ${If} $R4 = 1
    ReadRegDWORD $R6 HKCU "${OWN_KEY}" "PathCreated"
    ${If} $R5 == ""
    ${AndIf} $R6 = 1
      DeleteRegValue HKCU "${ENVIRONMENT_KEY}" "Path"
    ${Else}
      Call ${UN}WriteUserPath
    ${EndIf}
    DetailPrint "Took $R3 off your PATH"
  ${EndIf}
FunctionEnd
!macroend
!insertmacro PathFunctions ""
!insertmacro PathFunctions "un."

; New Command Prompt and PowerShell windows, and Explorer, read the environment again.
!macro AnnounceEnvironment
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
!macroend

; Puts $INSTDIR at the end of the user's PATH, unless it is there already (then it is the
; user's own entry, or the one this installer noted before), and notes it.
Function AddPathEntry
  ; An entry noted for another folder is this installer's own, of the installation this one
  ; replaces in the installed programs: it goes.
  ReadRegStr $R3 HKCU "${OWN_KEY}" "PathEntry"
  ${If} $R3 != ""
  ${AndIf} $R3 != $INSTDIR
    Call TakeOffNotedEntry
    DeleteRegValue HKCU "${OWN_KEY}" "PathEntry"
    DeleteRegValue HKCU "${OWN_KEY}" "PathCreated"
  ${EndIf}
  Call ReadUserPath
  ${If} $R1 = 0
    DetailPrint "Your PATH is too long to change here; add $INSTDIR to it yourself."
    MessageBox MB_OK|MB_ICONINFORMATION "Your PATH is too long for the installer to change. \
        Add $INSTDIR to it yourself to run orva-transfer by its name." /SD IDOK
    Return
  ${EndIf}
  StrCpy $R3 "$INSTDIR"
  Call PathWithout
  ${If} $R4 = 0
    StrCpy $R3 "$INSTDIR\"
    Call PathWithout
  ${EndIf}
  ${If} $R4 = 1
    DetailPrint "$INSTDIR is on your PATH already"
    Return
  ${EndIf}
  ; After the last entry; a value that ends in ';' keeps that end, so taking the entry off again
  ; gives back the very same value.
  StrCpy $R1 $R2 1 -1
  ${If} $R2 == ""
    StrCpy $R5 "$INSTDIR"
  ${ElseIf} $R1 == ";"
    StrCpy $R5 "$R2$INSTDIR;"
  ${Else}
    StrCpy $R5 "$R2;$INSTDIR"
  ${EndIf}
  ${If} $R0 = 0
    WriteRegDWORD HKCU "${OWN_KEY}" "PathCreated" 1
  ${Else}
    DeleteRegValue HKCU "${OWN_KEY}" "PathCreated"
  ${EndIf}
  Call WriteUserPath
  ${IfNot} ${Errors}
    WriteRegStr HKCU "${OWN_KEY}" "PathEntry" "$INSTDIR"
    DetailPrint "Put $INSTDIR on your PATH"
    !insertmacro AnnounceEnvironment
  ${EndIf}
FunctionEnd

; Takes off only the entry this installer noted, for the user who uninstalls.
Function un.RemovePathEntry
  ReadRegStr $R3 HKCU "${OWN_KEY}" "PathEntry"
  ${If} $R3 == ""
    Return
  ${EndIf}
  Call un.TakeOffNotedEntry
  DeleteRegValue HKCU "${OWN_KEY}" "PathEntry"
  DeleteRegValue HKCU "${OWN_KEY}" "PathCreated"
  DeleteRegKey /ifempty HKCU "${OWN_KEY}"
  !insertmacro AnnounceEnvironment
FunctionEnd
