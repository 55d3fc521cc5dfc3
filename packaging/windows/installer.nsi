; SPDX-License-Identifier: MIT
; The per-user installer of mofunews.exe: no administrator rights, in the user's language
; (Japanese on a Japanese Windows, English otherwise), the data files beside the program as
; in the zip, and the user's own edits of those files kept through reinstall and uninstall.
; makensis -DVERSION=x.y.z -DPROGRAM=mofunews.exe -DDATA=folder-of-the-data-files
;          -DREADME=readme.txt -DLICENCE=LICENSE.txt -DNOTICES=THIRD-PARTY-NOTICES.txt
;          -DICON=mofunews.ico -DSIDE_PICTURE=side.bmp -DOUTFILE=setup.exe installer.nsi
Unicode true
; A 64-bit installer: a 32-bit one would need a 32-bit Windows layer beside the program.
Target amd64-unicode
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include WinVer.nsh
!include FileFunc.nsh
!include WinMessages.nsh
!include WordFunc.nsh
!include StrFunc.nsh

!define PRODUCT "もふ電波NEWS"
!define PUBLISHER "The mofunews team"
!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\mofunews"
; The toy's window class, to find a running copy.
!define WINDOW_CLASS "mofunews.back"
; Windows 10 from its first version (1507): the program looks up the newer DPI functions it uses.
!define MIN_BUILD 10240
; The pristine copies of the data files, to restore from and to compare with.
!define SAMPLE "sample"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; Only this user's own folder: a per-user setup cannot write Program Files, so no folder page.
InstallDir "$LOCALAPPDATA\Programs\mofunews"
RequestExecutionLevel user
SetCompressor /SOLID lzma
; The files keep no time of their own (the build's): two builds of one commit are alike.
SetDateSave off
BrandingText "${PRODUCT} ${VERSION}"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE_PICTURE}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${SIDE_PICTURE}"

; Run as administrator; the install skipped (Cancel at the question about a running toy); the
; finish page's texts for either.
Var elevated
Var cancelled
Var finish_title
Var finish_text

!define MUI_CUSTOMFUNCTION_GUIINIT widen_next_button
!define MUI_CUSTOMFUNCTION_UNGUIINIT un.widen_next_button

; The title in two lines of our choosing: left to wrap, its last character goes on a line alone.
!define MUI_WELCOMEPAGE_TITLE "$(welcome_title)"
!define MUI_WELCOMEPAGE_TEXT "$(welcome_text)"
!insertmacro MUI_PAGE_WELCOME
; The question about a running toy comes before the install: Cancel there installs nothing.
!define MUI_PAGE_CUSTOMFUNCTION_PRE before_install
!insertmacro MUI_PAGE_INSTFILES
; The same page ends an install, a cancelled one, and one run as administrator: its texts say which.
!define MUI_PAGE_CUSTOMFUNCTION_PRE before_finish
!define MUI_FINISHPAGE_TITLE "$finish_title"
!define MUI_FINISHPAGE_TEXT "$finish_text"
; Room for three paragraphs above the check boxes.
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(run_now)"
!define MUI_FINISHPAGE_RUN_FUNCTION run_now
; The finish page's second check box: starting at sign-in. It shows what is: ticked when the
; Startup shortcut is there (a reinstall), and unticking it takes the shortcut away.
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_TEXT "$(start_at_sign_in)"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION start_at_sign_in
!define MUI_PAGE_CUSTOMFUNCTION_SHOW show_sign_in_choice
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE leave_sign_in_choice
!insertmacro MUI_PAGE_FINISH

; The uninstaller's pages in texts of our own: NSIS's Japanese here is ungrammatical, cut short
; in the location label, and its button is in half-width katakana.
!define MUI_PAGE_HEADER_SUBTEXT "$(un_confirm_subtitle)"
!define MUI_UNCONFIRMPAGE_TEXT_TOP "$(un_confirm_text)"
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "$(un_confirm_location)"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$(un_finish_text)"
!insertmacro MUI_UNPAGE_FINISH

; The first is the default, for a Windows in neither language.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

; What Explorer shows in the setup program's properties.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
!macro VERSION_STRINGS language description
    VIAddVersionKey /LANG=${language} "ProductName" "${PRODUCT}"
    VIAddVersionKey /LANG=${language} "FileDescription" "${description}"
    VIAddVersionKey /LANG=${language} "FileVersion" "${VERSION}"
    VIAddVersionKey /LANG=${language} "ProductVersion" "${VERSION}"
    VIAddVersionKey /LANG=${language} "CompanyName" "${PUBLISHER}"
    VIAddVersionKey /LANG=${language} "LegalCopyright" "Copyright © 2026 ${PUBLISHER}"
!macroend
!insertmacro VERSION_STRINGS ${LANG_JAPANESE} "${PRODUCT} セットアップ"
!insertmacro VERSION_STRINGS ${LANG_ENGLISH} "${PRODUCT} setup"

LangString welcome_title ${LANG_ENGLISH} "Welcome to ${PRODUCT} Setup"
LangString welcome_title ${LANG_JAPANESE} "${PRODUCT}$\r$\nセットアップへようこそ"
LangString welcome_text ${LANG_ENGLISH} "Setup will install ${PRODUCT} for you alone, with no administrator rights, in this folder:$\r$\n$\r$\n$INSTDIR$\r$\n$\r$\nIf it is installed already, setup updates it and keeps every news file you have changed.$\r$\n$\r$\n$_CLICK"
LangString welcome_text ${LANG_JAPANESE} "${PRODUCT} を、このユーザーだけが使えるように次のフォルダーにインストールします。管理者の権限は要りません。$\r$\n$\r$\n$INSTDIR$\r$\n$\r$\nすでにインストールされているときは更新します。自分で書き換えたニュースのファイルはそのまま残ります。$\r$\n$\r$\n[インストール] を押すと始まります。"
LangString finish_text ${LANG_ENGLISH} "${PRODUCT} has been installed on your computer.$\r$\n$\r$\nClick Finish to close Setup."
LangString finish_text ${LANG_JAPANESE} "${PRODUCT} をインストールしました。$\r$\n$\r$\n[完了] を押すとセットアップを閉じます。"
LangString finish_elevated_text ${LANG_ENGLISH} "${PRODUCT} has been installed on your computer.$\r$\n$\r$\nSetup is running as administrator, so it does not start ${PRODUCT} itself: start it from the Start menu.$\r$\n$\r$\nClick Finish to close Setup."
LangString finish_elevated_text ${LANG_JAPANESE} "${PRODUCT} をインストールしました。$\r$\n$\r$\n管理者として実行されているため、ここでは起動しません。$\r$\nスタート メニューから起動してください。$\r$\n$\r$\n[完了] を押すとセットアップを閉じます。"
LangString nothing_title ${LANG_ENGLISH} "Nothing was installed"
LangString nothing_title ${LANG_JAPANESE} "何もインストールしませんでした"
LangString nothing_text ${LANG_ENGLISH} "${PRODUCT} was still running, so setup installed nothing and changed nothing.$\r$\n$\r$\nClose ${PRODUCT} (the round × button), then start setup again.$\r$\n$\r$\nClick Finish to close Setup."
LangString nothing_text ${LANG_JAPANESE} "${PRODUCT} が起動したままなので、セットアップは何もインストールせず、何も変えていません。$\r$\n$\r$\n丸い × ボタンで ${PRODUCT} を終了させてから、もう一度セットアップを起動してください。$\r$\n$\r$\n[完了] を押すとセットアップを閉じます。"
LangString elevated ${LANG_ENGLISH} "Setup is running as administrator.$\r$\n$\r$\n${PRODUCT} installs for the signed-in account only and needs no administrator rights. Run as administrator, setup may install it into the administrator's account instead of yours.$\r$\n$\r$\nThe right way is to choose No and start setup normally (double-click it).$\r$\n$\r$\nGo on as administrator?"
LangString elevated ${LANG_JAPANESE} "セットアップが管理者として実行されています。$\r$\n$\r$\n${PRODUCT} は、サインインしているアカウントだけにインストールするもので、管理者の権限は要りません。管理者として実行すると、あなたのアカウントではなく管理者のアカウントにインストールされることがあります。$\r$\n$\r$\n[いいえ] を押して、セットアップをふつうに (ダブルクリックで) 起動し直すのが正しい方法です。$\r$\n$\r$\n管理者のまま続けますか?"
LangString run_now ${LANG_ENGLISH} "&Start ${PRODUCT} now"
LangString run_now ${LANG_JAPANESE} "今すぐ ${PRODUCT} を起動する(&R)"
LangString start_at_sign_in ${LANG_ENGLISH} "Start it each time I sign &in to Windows"
LangString start_at_sign_in ${LANG_JAPANESE} "Windows へのサインイン時に起動する(&S)"
LangString too_old ${LANG_ENGLISH} "${PRODUCT} needs Windows 10 or later. It cannot run on this version of Windows, so setup ends without installing anything."
LangString too_old ${LANG_JAPANESE} "${PRODUCT} は Windows 10 以降で動きます。この Windows では動かないため、何もインストールせずにセットアップを終わります。"
LangString running ${LANG_ENGLISH} "${PRODUCT} is running. Choose OK to close it and go on, or Cancel to end setup without installing anything."
LangString running ${LANG_JAPANESE} "${PRODUCT} が起動しています。[OK] を押すと終了させてから続けます。[キャンセル] を押すと、何もインストールせずにセットアップを終わります。"
LangString still_running ${LANG_ENGLISH} "${PRODUCT} could not be closed. Close it (the round × button), then choose Retry."
LangString still_running ${LANG_JAPANESE} "${PRODUCT} を終了できませんでした。丸い × ボタンで終了させてから [再試行] を押してください。"
LangString un_confirm_subtitle ${LANG_ENGLISH} "Remove ${PRODUCT} from your computer."
LangString un_confirm_subtitle ${LANG_JAPANESE} "${PRODUCT} をこのコンピューターから削除します。"
LangString un_confirm_text ${LANG_ENGLISH} "${PRODUCT} will be uninstalled from this folder. News files you have changed stay.$\r$\nClick Uninstall to start."
LangString un_confirm_text ${LANG_JAPANESE} "${PRODUCT} を次のフォルダーからアンインストールします。書き換えたニュースのファイルは残します。$\r$\n[アンインストール] を押すと始まります。"
LangString un_confirm_location ${LANG_ENGLISH} "Folder:"
LangString un_confirm_location ${LANG_JAPANESE} "フォルダー:"
LangString un_finish_text ${LANG_ENGLISH} "${PRODUCT} has been uninstalled from your computer.$\r$\n$\r$\nClick Finish to close this wizard."
LangString un_finish_text ${LANG_JAPANESE} "${PRODUCT} をこのコンピューターからアンインストールしました。$\r$\n$\r$\n[完了] を押すと閉じます。"
; NSIS's own Japanese labels, where they are in half-width katakana or spell a word otherwise than
; Windows does (フォルダー, アンインストーラー).
LangString ^UninstallBtn ${LANG_JAPANESE} "アンインストール(&U)"
LangString ^InstallBtn ${LANG_JAPANESE} "インストール(&I)"
LangString ^OutputFolder ${LANG_JAPANESE} "出力先フォルダー: "
LangString ^CreateFolder ${LANG_JAPANESE} "フォルダー作成: "
LangString ^RemoveFolder ${LANG_JAPANESE} "フォルダー削除: "
LangString ^CreatedUninstaller ${LANG_JAPANESE} "アンインストーラー作成: "
LangString kept_on_install ${LANG_ENGLISH} "You had changed these files, so setup left them as they were:$\r$\n$\r$\n$R9$\r$\nThe new sample files are in the ${SAMPLE} folder beside them."
LangString kept_on_install ${LANG_JAPANESE} "次のファイルは書き換えられていたので、そのまま残しました。$\r$\n$\r$\n$R9$\r$\n新しいサンプルは、同じ場所の ${SAMPLE} フォルダーにあります。"
LangString kept_detail ${LANG_ENGLISH} "changed by you, kept"
LangString kept_detail ${LANG_JAPANESE} "書き換えられていたので残しました"
LangString kept_on_uninstall ${LANG_ENGLISH} "These files had been changed, so they were not removed:$\r$\n$\r$\n$R9$\r$\nThey are in $INSTDIR. Delete that folder yourself when you no longer need them."
LangString kept_on_uninstall ${LANG_JAPANESE} "次のファイルは書き換えられていたので、削除せずに残しました。$\r$\n$\r$\n$R9$\r$\n場所: $INSTDIR$\r$\nいらなくなったら、このフォルダーごと削除してください。"

; Files whose contents are the same, byte for byte: pushes 1 or 0 (0 also when either cannot be read).
!macro SAME_FILE_FUNCTION prefix
Function ${prefix}same_file
    Exch $1 ; second file
    Exch
    Exch $0 ; first file
    Push $2
    Push $3
    Push $4
    Push $5
    StrCpy $5 0
    ClearErrors
    FileOpen $2 $0 r
    ${IfNot} ${Errors}
        FileOpen $3 $1 r
        ${IfNot} ${Errors}
            FileSeek $2 0 END $4
            FileSeek $3 0 END $5
            ${If} $4 == $5
                FileSeek $2 0 SET
                FileSeek $3 0 SET
                StrCpy $5 1
                ${Do}
                    ClearErrors
                    FileReadByte $2 $4
                    ${IfThen} ${Errors} ${|} ${ExitDo} ${|}
                    FileReadByte $3 $0
                    ${If} $4 != $0
                        StrCpy $5 0
                        ${ExitDo}
                    ${EndIf}
                ${Loop}
            ${Else}
                StrCpy $5 0
            ${EndIf}
            FileClose $3
        ${EndIf}
        FileClose $2
    ${EndIf}
    StrCpy $0 $5
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Exch $0
FunctionEnd
!macroend
!insertmacro SAME_FILE_FUNCTION ""
!insertmacro SAME_FILE_FUNCTION "un."

; Ends a running copy of the toy (its window, or its message box), after asking; then waits
; until Windows lets the program file be written, which it does not while the program runs.
; Pushes 1 when the way is free, 0 when the user chose Cancel.
!macro CLOSE_RUNNING_FUNCTION prefix
Function ${prefix}close_running
    Push $0
    Push $1
    Push $2
    StrCpy $2 1
    FindWindow $0 "${WINDOW_CLASS}"
    ${If} $0 == 0
        FindWindow $0 "#32770" "${PRODUCT}"
    ${EndIf}
    ${If} $0 != 0
    ${AndIf} ${Cmd} `MessageBox MB_OKCANCEL|MB_ICONINFORMATION "$(running)" /SD IDOK IDCANCEL`
        StrCpy $2 0
        Goto close_running_done
    ${EndIf}
    ${Do}
        StrCpy $1 0
        ${Do}
            FindWindow $0 "${WINDOW_CLASS}"
            ${If} $0 == 0
                FindWindow $0 "#32770" "${PRODUCT}"
            ${EndIf}
            ${If} $0 == 0
            ${AndIfNot} ${FileExists} "$INSTDIR\mofunews.exe"
                ${ExitDo}
            ${EndIf}
            ${If} $0 != 0
                SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=2000
            ${Else}
                ClearErrors
                FileOpen $0 "$INSTDIR\mofunews.exe" a
                ${IfNot} ${Errors}
                    FileClose $0
                    ${ExitDo}
                ${EndIf}
            ${EndIf}
            Sleep 100
            IntOp $1 $1 + 1
        ${LoopUntil} $1 >= 100
        ${If} $1 < 100
            ${ExitDo}
        ${EndIf}
        ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(still_running)" /SD IDCANCEL IDCANCEL`
            StrCpy $2 0
            ${ExitDo}
        ${EndIf}
    ${Loop}
    close_running_done:
    StrCpy $0 $2
    Pop $2
    Pop $1
    Exch $0
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING_FUNCTION ""
!insertmacro CLOSE_RUNNING_FUNCTION "un."

; Links and junctions: setup and uninstaller touch nothing a link in the install folder leads to.
LangString link_left ${LANG_ENGLISH} "These are links or junctions, which may lead out of ${PRODUCT}'s folder, so they were left alone:$\r$\n$\r$\n$R5"
LangString link_left ${LANG_JAPANESE} "次のものはリンク (またはジャンクション) で、${PRODUCT} のフォルダーの外を指しているかもしれないので、そのまま残しました。$\r$\n$\r$\n$R5"
LangString link_detail ${LANG_ENGLISH} "a link or junction, left alone"
LangString link_detail ${LANG_JAPANESE} "リンク (またはジャンクション) なので、そのまま残しました"
LangString newer_installed ${LANG_ENGLISH} "${PRODUCT} $R0 is installed, which is newer than this setup's ${VERSION}.$\r$\n$\r$\nReplace it with the older ${VERSION}?"
LangString newer_installed ${LANG_JAPANESE} "このセットアップの ${VERSION} より新しい ${PRODUCT} $R0 がインストールされています。$\r$\n$\r$\n古い ${VERSION} に置き換えますか?"
${StrStr}
${UnStrStr}

; The path Windows reaches, all links followed, from the path in $0: into $0; "" where nothing is there.
!macro FINAL_PATH_FUNCTION prefix
Function ${prefix}final_path
    Push $1
    Push $2
    ; No access asked, every sharing allowed, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS (folders too).
    System::Call 'kernel32::CreateFileW(w r0, i 0, i 7, p 0, i 3, i 0x02000000, p 0) p .r1'
    StrCpy $0 ""
    ${If} $1 != -1
        System::Call 'kernel32::GetFinalPathNameByHandleW(p r1, w .r0, i ${NSIS_MAX_STRLEN}, i 0) i .r2'
        System::Call 'kernel32::CloseHandle(p r1)'
        ${IfThen} $2 == 0 ${|} StrCpy $0 "" ${|}
    ${EndIf}
    Pop $2
    Pop $1
FunctionEnd
!macroend
!insertmacro FINAL_PATH_FUNCTION ""
!insertmacro FINAL_PATH_FUNCTION "un."

; Pushes the part of a path below $INSTDIR (as "sample\Hinmei.sys") that is a link or junction: the
; path itself or a folder on its way, a reparse point or leading elsewhere than its own place (Wine
; reports no link to a file as a reparse point); "" when there is none.
!macro LINK_ON_WAY_FUNCTION prefix
Function ${prefix}link_on_way
    Exch $0 ; the path, relative to $INSTDIR
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    Push $6
    StrCpy $5 $0
    StrCpy $0 "$INSTDIR"
    Call ${prefix}final_path
    StrCpy $6 $0 ; where $INSTDIR itself is, whatever leads there
    StrCpy $0 $5
    StrCpy $1 0 ; where the next "\" is looked for
    StrCpy $4 ""
    ${Do}
        StrCpy $2 $0 1 $1
        ${If} $2 == "\"
        ${OrIf} $2 == ""
            StrCpy $3 $0 $1
            System::Call 'kernel32::GetFileAttributesW(w "$INSTDIR\$3") i .r5'
            ; -1: nothing there, nor further on
            ${IfThen} $5 == -1 ${|} ${ExitDo} ${|}
            ; 0x400: FILE_ATTRIBUTE_REPARSE_POINT
            IntOp $5 $5 & 0x400
            Push $0
            StrCpy $0 "$INSTDIR\$3"
            Call ${prefix}final_path
            ; Case aside, as Windows compares paths.
            ${If} $5 != 0
            ${OrIf} $0 != "$6\$3"
                Pop $0
                StrCpy $4 $3
                ${ExitDo}
            ${EndIf}
            Pop $0
            ${IfThen} $2 == "" ${|} ${ExitDo} ${|}
        ${EndIf}
        IntOp $1 $1 + 1
    ${Loop}
    StrCpy $0 $4
    Pop $6
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Exch $0
FunctionEnd
!macroend
!insertmacro LINK_ON_WAY_FUNCTION ""
!insertmacro LINK_ON_WAY_FUNCTION "un."

; Pushes folder\name when that file is a link: a reparse point, or reached elsewhere than its own
; place in the folder (which may itself lead anywhere: the user's Start menu may be redirected);
; "" when it is not, or is not there. For the shortcuts, which lie outside $INSTDIR.
!macro LINKED_FILE_FUNCTION prefix
Function ${prefix}linked_file
    Exch $1 ; the name
    Exch
    Exch $0 ; the folder
    Push $2
    Push $3
    Push $4
    StrCpy $3 ""
    System::Call 'kernel32::GetFileAttributesW(w "$0\$1") i .r2'
    ${If} $2 != -1
        IntOp $2 $2 & 0x400
        StrCpy $4 "$0\$1"
        Call ${prefix}final_path
        StrCpy $1 "$0\$1"
        StrCpy $0 $4
        Call ${prefix}final_path
        ${If} $2 != 0
        ${OrIf} $0 != $1
            StrCpy $3 $4
        ${EndIf}
    ${EndIf}
    StrCpy $0 $3
    Pop $4
    Pop $3
    Pop $2
    Exch $0
    Exch
    Pop $1
FunctionEnd
!macroend
!insertmacro LINKED_FILE_FUNCTION ""
!insertmacro LINKED_FILE_FUNCTION "un."

; $R6: the link on the way to $INSTDIR\path, or ""; a link found joins $R5 once, the list shown at the end.
!macro LINK_CHECK prefix path
    Push "${path}"
    Call ${prefix}link_on_way
    Pop $R6
    ${If} $R6 != ""
        !if "${prefix}" == "un."
            ${UnStrStr} $R4 "$\n$R5" "$\n$R6$\r$\n"
        !else
            ${StrStr} $R4 "$\n$R5" "$\n$R6$\r$\n"
        !endif
        ${If} $R4 == ""
            StrCpy $R5 "$R5$R6$\r$\n"
            DetailPrint "$R6: $(link_detail)"
        ${EndIf}
    ${EndIf}
!macroend

; The same for a shortcut, folder\name outside $INSTDIR.
!macro SHORTCUT_LINK_CHECK prefix folder name
    Push "${folder}"
    Push "${name}"
    Call ${prefix}linked_file
    Pop $R6
    ${If} $R6 != ""
        StrCpy $R5 "$R5$R6$\r$\n"
        DetailPrint "$R6: $(link_detail)"
    ${EndIf}
!macroend

; Setup does not put an older version over a newer one unless the user says so; a silent setup does not.
Function refuse_downgrade
    ReadRegStr $R0 HKCU "${KEY}" "DisplayVersion"
    ${If} $R0 != ""
        ${VersionCompare} "$R0" "${VERSION}" $R1
        ${If} $R1 == 1
            MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "$(newer_installed)" /SD IDNO IDYES +3
            SetErrorLevel 4
            Quit
        ${EndIf}
    ${EndIf}
FunctionEnd

; One data file: put in place where there is none, or where it is still the sample the last
; setup left or the new one (an upgrade); a file the user has changed stays, its name joins $R9.
!macro DATA_FILE name
    ; Earlier setups kept the data in a folder of its own, where the shortcut started the program.
    ${If} ${FileExists} "$INSTDIR\data\${name}"
    ${AndIfNot} ${FileExists} "$INSTDIR\${name}"
        !insertmacro LINK_CHECK "" "data\${name}"
        ${IfThen} $R6 == "" ${|} Rename "$INSTDIR\data\${name}" "$INSTDIR\${name}" ${|}
    ${EndIf}
    !insertmacro LINK_CHECK "" "${SAMPLE}\${name}"
    StrCpy $R3 $R6
    StrCpy $R8 1
    ${If} ${FileExists} "$INSTDIR\${name}"
        ; A sample behind a link says nothing of what setup left: the file is the user's.
        StrCpy $R8 0
        ${If} $R3 == ""
            Push "$INSTDIR\${name}"
            Push "$INSTDIR\${SAMPLE}\${name}"
            Call same_file
            Pop $R8
        ${EndIf}
    ${EndIf}
    ${If} $R3 == ""
        SetOutPath "$INSTDIR\${SAMPLE}"
        ; Written anew, not through: a hard link's other name keeps its own contents.
        Delete "$INSTDIR\${SAMPLE}\${name}"
        File "${DATA}\${name}"
        ${If} $R8 == 0
            Push "$INSTDIR\${name}"
            Push "$INSTDIR\${SAMPLE}\${name}"
            Call same_file
            Pop $R8
        ${EndIf}
    ${EndIf}
    !insertmacro LINK_CHECK "" "${name}"
    ${If} $R6 != ""
        ; Left alone, and said so.
    ${ElseIf} $R8 == 1
        SetOutPath "$INSTDIR"
        ; Not written through a link Windows does not report (a hard link): the old file goes first.
        Delete "$INSTDIR\${name}"
        File "${DATA}\${name}"
    ${Else}
        StrCpy $R9 "$R9${name}$\r$\n"
        DetailPrint "${name}: $(kept_detail)"
    ${EndIf}
!macroend

; The uninstaller's side: a data file still equal to its sample goes, a changed one stays.
!macro REMOVE_DATA_FILE name
    !insertmacro LINK_CHECK "un." "${SAMPLE}\${name}"
    StrCpy $R3 $R6
    !insertmacro LINK_CHECK "un." "${name}"
    StrCpy $R8 0
    ${If} $R3 == ""
    ${AndIf} $R6 == ""
        Push "$INSTDIR\${name}"
        Push "$INSTDIR\${SAMPLE}\${name}"
        Call un.same_file
        Pop $R8
    ${EndIf}
    ${If} $R6 != ""
        ; Left alone, and said so.
    ${ElseIf} $R8 == 1
        Delete "$INSTDIR\${name}"
    ${ElseIf} ${FileExists} "$INSTDIR\${name}"
        StrCpy $R9 "$R9${name}$\r$\n"
        DetailPrint "${name}: $(kept_detail)"
    ${EndIf}
    ${IfThen} $R3 == "" ${|} Delete "$INSTDIR\${SAMPLE}\${name}" ${|}
!macroend

; The buttons インストール(&I) and アンインストール(&U), in full-width katakana, are wider than NSIS's
; button: in Japanese it grows to the left by half its width, and the Back button beside it moves along.
!macro WIDEN_NEXT_BUTTON_FUNCTION prefix
Function ${prefix}widen_next_button
    ${If} $LANGUAGE == ${LANG_JAPANESE}
        GetDlgItem $0 $HWNDPARENT 1
        GetDlgItem $1 $HWNDPARENT 3
        System::Call "*(i 0, i 0, i 0, i 0) p .r2"
        System::Call "user32::GetWindowRect(p r0, p r2)"
        System::Call "user32::MapWindowPoints(p 0, p $HWNDPARENT, p r2, i 2)"
        System::Call "*$2(i .r3, i .r4, i .r5, i .r6)"
        IntOp $5 $5 - $3
        IntOp $6 $6 - $4
        IntOp $7 $5 / 2
        IntOp $3 $3 - $7
        IntOp $5 $5 + $7
        ; 0x14: SWP_NOZORDER | SWP_NOACTIVATE; 0x15 also SWP_NOSIZE.
        System::Call "user32::SetWindowPos(p r0, p 0, i r3, i r4, i r5, i r6, i 0x14)"
        System::Call "user32::GetWindowRect(p r1, p r2)"
        System::Call "user32::MapWindowPoints(p 0, p $HWNDPARENT, p r2, i 2)"
        System::Call "*$2(i .r3, i .r4)"
        IntOp $3 $3 - $7
        System::Call "user32::SetWindowPos(p r1, p 0, i r3, i r4, i 0, i 0, i 0x15)"
        System::Free $2
    ${EndIf}
FunctionEnd
!macroend
!insertmacro WIDEN_NEXT_BUTTON_FUNCTION ""
!insertmacro WIDEN_NEXT_BUTTON_FUNCTION "un."

; Run as administrator (TokenElevation), a per-user setup would install into whichever account
; that is, and its link checks would race the user who owns the folders: it asks first, stop
; being the default; a silent setup goes on only when told to with /ALLOWELEVATED.
Function ask_if_elevated
    StrCpy $elevated 0
    System::Call 'kernel32::GetCurrentProcess() p .r0'
    ; 8: TOKEN_QUERY; 20: TokenElevation, a DWORD that is not 0 when the token is elevated.
    System::Call 'advapi32::OpenProcessToken(p r0, i 8, *p .r1) i .r2'
    ${If} $2 != 0
        System::Call 'advapi32::GetTokenInformation(p r1, i 20, *i .r3, i 4, *i .r4) i .r2'
        System::Call 'kernel32::CloseHandle(p r1)'
        ${If} $2 != 0
        ${AndIf} $3 != 0
            StrCpy $elevated 1
        ${EndIf}
    ${EndIf}
    ${If} $elevated == 1
        ${GetParameters} $0
        ClearErrors
        ${GetOptions} $0 "/ALLOWELEVATED" $1
        ${If} ${Errors}
            ${If} ${Silent}
            ${OrIfNot} ${Cmd} `MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "$(elevated)" IDYES`
                SetErrorLevel 5
                Quit
            ${EndIf}
        ${EndIf}
    ${EndIf}
FunctionEnd

Function .onInit
    ${IfNot} ${AtLeastWin10}
    ${OrIfNot} ${AtLeastBuild} ${MIN_BUILD}
        MessageBox MB_OK|MB_ICONSTOP "$(too_old)" /SD IDOK
        SetErrorLevel 3
        Quit
    ${EndIf}
    Call ask_if_elevated
    Call refuse_downgrade
FunctionEnd

Function before_install
    StrCpy $cancelled 0
    Call close_running
    Pop $0
    ${If} $0 == 0
        StrCpy $cancelled 1
        ; Skips the install, on to the page that says nothing was installed.
        Abort
    ${EndIf}
FunctionEnd

Function before_finish
    ${If} $cancelled == 1
        StrCpy $finish_title "$(nothing_title)"
        StrCpy $finish_text "$(nothing_text)"
    ${Else}
        StrCpy $finish_title "$(MUI_TEXT_FINISH_INFO_TITLE)"
        StrCpy $finish_text "$(finish_text)"
        ${IfThen} $elevated == 1 ${|} StrCpy $finish_text "$(finish_elevated_text)" ${|}
    ${EndIf}
FunctionEnd

Function run_now
    ; An elevated setup would start the toy elevated too: it says so on the page instead.
    ${IfThen} $elevated == 1 ${|} Return ${|}
    ; The program reads its data from the folder it starts in.
    SetOutPath "$INSTDIR"
    Exec '"$INSTDIR\mofunews.exe"'
FunctionEnd

Function start_at_sign_in
    StrCpy $R5 ""
    !insertmacro SHORTCUT_LINK_CHECK "" "$SMSTARTUP" "${PRODUCT}.lnk"
    ${If} $R6 != ""
        MessageBox MB_OK|MB_ICONINFORMATION "$(link_left)" /SD IDOK
        Return
    ${EndIf}
    SetOutPath "$INSTDIR"
    ; Not written through a hard link either: the old one goes first.
    Delete "$SMSTARTUP\${PRODUCT}.lnk"
    CreateShortcut "$SMSTARTUP\${PRODUCT}.lnk" "$INSTDIR\mofunews.exe" "" "$INSTDIR\mofunews.exe" 0
FunctionEnd

; After a cancel, no choice is offered; run as administrator, the toy is not started.
Function show_sign_in_choice
    ${If} $cancelled == 1
    ${OrIf} $elevated == 1
        ${NSD_Uncheck} $mui.FinishPage.Run
        ShowWindow $mui.FinishPage.Run ${SW_HIDE}
    ${EndIf}
    ${If} $cancelled == 1
        ShowWindow $mui.FinishPage.ShowReadme ${SW_HIDE}
    ${ElseIf} ${FileExists} "$SMSTARTUP\${PRODUCT}.lnk"
        ${NSD_Check} $mui.FinishPage.ShowReadme
    ${EndIf}
FunctionEnd

; A ticked box makes the shortcut afterwards (start_at_sign_in); an unticked one takes it away.
Function leave_sign_in_choice
    ${IfThen} $cancelled == 1 ${|} Return ${|}
    ${NSD_GetState} $mui.FinishPage.ShowReadme $0
    ${If} $0 <> ${BST_CHECKED}
        StrCpy $R5 ""
        !insertmacro SHORTCUT_LINK_CHECK "" "$SMSTARTUP" "${PRODUCT}.lnk"
        ${IfThen} $R6 == "" ${|} Delete "$SMSTARTUP\${PRODUCT}.lnk" ${|}
    ${EndIf}
FunctionEnd

; One of the program's own files: written anew where nothing links it elsewhere, else left alone and named.
!macro PROGRAM_FILE name source
    !insertmacro LINK_CHECK "" "${name}"
    ${If} $R6 == ""
        SetOutPath "$INSTDIR"
        ; Not written through a hard link, which Windows does not report: the old name goes first.
        Delete "$INSTDIR\${name}"
        File "/oname=${name}" "${source}"
    ${EndIf}
!macroend

!macro REMOVE_PROGRAM_FILE name
    !insertmacro LINK_CHECK "un." "${name}"
    ${IfThen} $R6 == "" ${|} Delete "$INSTDIR\${name}" ${|}
!macroend

Section "mofunews"
    ; A silent setup shows no pages: the question about a running toy is asked here.
    ${If} ${Silent}
        Call close_running
        Pop $0
        ${If} $0 == 0
            SetErrorLevel 2
            Quit
        ${EndIf}
    ${EndIf}
    StrCpy $R9 ""
    StrCpy $R5 ""
    CreateDirectory "$INSTDIR"
    !insertmacro PROGRAM_FILE mofunews.exe "${PROGRAM}"
    !insertmacro PROGRAM_FILE readme.txt "${README}"
    !insertmacro PROGRAM_FILE LICENSE.txt "${LICENCE}"
    !insertmacro PROGRAM_FILE THIRD-PARTY-NOTICES.txt "${NOTICES}"
    !insertmacro DATA_FILE Hinmei.sys
    !insertmacro DATA_FILE Jinmei.sys
    !insertmacro DATA_FILE Syozai.sys
    !insertmacro DATA_FILE Do.sys
    !insertmacro DATA_FILE mofunews.sys
    !insertmacro LINK_CHECK "" "data"
    ${IfThen} $R6 == "" ${|} RMDir "$INSTDIR\data" ${|}
    ${If} $R9 != ""
        MessageBox MB_OK|MB_ICONINFORMATION "$(kept_on_install)" /SD IDOK
    ${EndIf}
    ; The output folder is the shortcut's "Start in", where the data files are.
    SetOutPath "$INSTDIR"
    !insertmacro SHORTCUT_LINK_CHECK "" "$SMPROGRAMS" "${PRODUCT}.lnk"
    ${If} $R6 == ""
        Delete "$SMPROGRAMS\${PRODUCT}.lnk"
        CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\mofunews.exe" "" "$INSTDIR\mofunews.exe" 0
    ${EndIf}
    !insertmacro LINK_CHECK "" "uninstall.exe"
    ${If} $R6 == ""
        Delete "$INSTDIR\uninstall.exe"
        WriteUninstaller "$INSTDIR\uninstall.exe"
    ${EndIf}
    ${If} $R5 != ""
        MessageBox MB_OK|MB_ICONINFORMATION "$(link_left)" /SD IDOK
    ${EndIf}
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegStr HKCU "${KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${KEY}" "DisplayIcon" "$INSTDIR\mofunews.exe,0"
    WriteRegStr HKCU "${KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${KEY}" "EstimatedSize" $0
    WriteRegDWORD HKCU "${KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    Call un.close_running
    Pop $0
    ${IfThen} $0 == 0 ${|} Abort ${|}
    StrCpy $R9 ""
    StrCpy $R5 ""
    !insertmacro SHORTCUT_LINK_CHECK "un." "$SMPROGRAMS" "${PRODUCT}.lnk"
    ${IfThen} $R6 == "" ${|} Delete "$SMPROGRAMS\${PRODUCT}.lnk" ${|}
    !insertmacro SHORTCUT_LINK_CHECK "un." "$SMSTARTUP" "${PRODUCT}.lnk"
    ${IfThen} $R6 == "" ${|} Delete "$SMSTARTUP\${PRODUCT}.lnk" ${|}
    !insertmacro REMOVE_DATA_FILE Hinmei.sys
    !insertmacro REMOVE_DATA_FILE Jinmei.sys
    !insertmacro REMOVE_DATA_FILE Syozai.sys
    !insertmacro REMOVE_DATA_FILE Do.sys
    !insertmacro REMOVE_DATA_FILE mofunews.sys
    !insertmacro LINK_CHECK "un." "${SAMPLE}"
    ${IfThen} $R6 == "" ${|} RMDir "$INSTDIR\${SAMPLE}" ${|}
    !insertmacro REMOVE_PROGRAM_FILE mofunews.exe
    !insertmacro REMOVE_PROGRAM_FILE readme.txt
    !insertmacro REMOVE_PROGRAM_FILE LICENSE.txt
    !insertmacro REMOVE_PROGRAM_FILE THIRD-PARTY-NOTICES.txt
    !insertmacro REMOVE_PROGRAM_FILE uninstall.exe
    ; Stays while it holds the user's files (changed news, a companion program put there).
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${KEY}"
    ${If} $R9 != ""
        MessageBox MB_OK|MB_ICONINFORMATION "$(kept_on_uninstall)" /SD IDOK
    ${EndIf}
    ${If} $R5 != ""
        MessageBox MB_OK|MB_ICONINFORMATION "$(link_left)" /SD IDOK
    ${EndIf}
SectionEnd
