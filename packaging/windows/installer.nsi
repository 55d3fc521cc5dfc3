; The per-user installer of mofunews.exe: no administrator rights, a Start-menu shortcut
; that starts the program in its data folder, an entry in the list of installed programs.
; makensis -DVERSION=x.y.z -DPROGRAM=mofunews.exe -DDATA=folder-of-the-data-files -DOUTFILE=setup.exe
Unicode true
; A 64-bit installer: a 32-bit one would need a 32-bit Windows layer beside the program.
Target amd64-unicode

!define PRODUCT "もふ電波NEWS"
!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\mofunews"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\mofunews"
RequestExecutionLevel user
SetCompressor /SOLID lzma
ShowInstDetails nevershow

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "mofunews"
    SetOutPath "$INSTDIR"
    File "${PROGRAM}"
    SetOutPath "$INSTDIR\data"
    File "${DATA}\Hinmei.sys"
    File "${DATA}\Jinmei.sys"
    File "${DATA}\Syozai.sys"
    File "${DATA}\Do.sys"
    File "${DATA}\mofunews.sys"
    ; The output folder is the shortcut's "Start in": the program reads its data from there.
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\mofunews.exe" "" "$INSTDIR\mofunews.exe" 0
    WriteUninstaller "$INSTDIR\uninstall.exe"
    WriteRegStr HKCU "${KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${KEY}" "DisplayIcon" "$INSTDIR\mofunews.exe"
    WriteRegStr HKCU "${KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$INSTDIR\data\Hinmei.sys"
    Delete "$INSTDIR\data\Jinmei.sys"
    Delete "$INSTDIR\data\Syozai.sys"
    Delete "$INSTDIR\data\Do.sys"
    Delete "$INSTDIR\data\mofunews.sys"
    RMDir "$INSTDIR\data"
    Delete "$INSTDIR\mofunews.exe"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${KEY}"
SectionEnd
