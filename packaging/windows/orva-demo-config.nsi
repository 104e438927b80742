; The Windows installer: both programs into Program Files, a Start-menu shortcut to the window,
; an entry in the installed programs with an uninstaller. `/S` installs and uninstalls silently.
; makensis -DVERSION=1.0.0 -DSTAGE=<folder with the files> -DICON=<.ico> -DOUTFILE=<setup.exe>
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include LogicLib.nsh
!include MUI2.nsh

!define NAME "ORVA Demo Project Configuration Conversion Tool"
!define SHORT_NAME "ORVA Demo Config"
!define PUBLISHER "The ORVA Demo Project Configuration Conversion Tool developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\orva-demo-config"

!define SHORTCUT "$SMPROGRAMS\${SHORT_NAME}.lnk"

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
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; No "run now" box: the window would run elevated, in the installer's folder.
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

Section "Install"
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

; Only what the installer put there is removed (it never replaces a file it did not put there):
; the folder goes only when nothing else is in it, so a folder the user chose that held other
; files keeps them.
Section "Uninstall"
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\orva-demo-config.exe"
  Delete "$INSTDIR\orva-transfer.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
