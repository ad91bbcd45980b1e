; The peer installer of the benchmarks (bench/install.sh, bench/startup.sh), built with
; Debian's makensis. It does the setup program's unattended job:
;
;   peer.exe /nick=NAME        writes C:\chat.NAME (on the Windows drive) with chat.exe,
;                              chat.ini and first, the shortcut "CHAT  NAME" on the
;                              desktop and in the programs menu, uninstall.exe and the
;                              app-list entry PeerChat.NAME with the same values as ours
;   uninstall.exe /uninstall=NAME   removes all of that again (so does uninstall.exe
;                              alone, for the installation it is in)
;
; Defines on the makensis command line:
;   OUTFILE   the program to write (required)
;   CLIENT    the client to carry as chat.exe; without it the program carries none,
;             which gives the size of the peer's same-job program without a client
;   WINDOW    a build that shows its progress window instead of working silently, for
;             the start-up benchmark: it installs nothing, keeps the window up for
;             300 ms (as bare_window.exe does) and then ends by itself

; The defaults, spelled out: ANSI strings (as our program) and the zlib compressor, not
; solid, so the stub inside is /usr/share/nsis/Stubs/zlib-x86-ansi.
Unicode false
SetCompressor zlib

!include FileFunc.nsh

!define APP_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\PeerChat"

Name "Peer Chat"
Caption "peer setup"
OutFile "${OUTFILE}"
; Per user, no elevation: the same rights as our program (asInvoker).
RequestExecutionLevel user
!ifdef WINDOW
    AutoCloseWindow true
    ShowInstDetails show
    Page instfiles
!else
    SilentInstall silent
    SilentUnInstall silent
!endif

Var NICK

; The installation folder: the root of the Windows drive ("C:" from $WINDIR), then
; chat.NAME, as our program does.
Function .onInit
    ${GetParameters} $0
    ${GetOptions} $0 "/nick=" $NICK
    StrCpy $1 $WINDIR 2
    StrCpy $INSTDIR "$1\chat.$NICK"
FunctionEnd

Section
!ifdef WINDOW
    Sleep 300
    Return
!endif
    SetOutPath "$INSTDIR"
!ifdef CLIENT
    File "/oname=chat.exe" "${CLIENT}"
!endif
    ; The starter configuration and the first-run file, only when absent (the user's
    ; settings are kept), with the same bytes as ours: the first-run file is three
    ; little-endian 32-bit numbers 1, 4 and the language (0x0409).
    IfFileExists "$INSTDIR\chat.ini" ini_done
    FileOpen $0 "$INSTDIR\chat.ini" w
    FileWrite $0 "$\r$\n# chat.ini$\r$\n$\r$\n[icons]$\r$\n$\r$\n[settings]$\r$\n$\r$\n"
    FileClose $0
ini_done:
    IfFileExists "$INSTDIR\first" first_done
    FileOpen $0 "$INSTDIR\first" w
    FileWriteByte $0 1
    FileWriteByte $0 0
    FileWriteByte $0 0
    FileWriteByte $0 0
    FileWriteByte $0 4
    FileWriteByte $0 0
    FileWriteByte $0 0
    FileWriteByte $0 0
    FileWriteByte $0 9
    FileWriteByte $0 4
    FileWriteByte $0 0
    FileWriteByte $0 0
    FileClose $0
first_done:
    ; The shortcuts' working folder is the output folder, the installation's.
    CreateShortCut "$DESKTOP\CHAT  $NICK.lnk" "$INSTDIR\chat.exe"
    CreateShortCut "$SMPROGRAMS\CHAT  $NICK.lnk" "$INSTDIR\chat.exe"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ; The app-list entry: the values ours writes. The version is the client's file
    ; version (1.0.0.0 when it has none), the date today's, the size last (it counts
    ; the files).
    ClearErrors
    GetDLLVersion "$INSTDIR\chat.exe" $R0 $R1
    StrCpy $3 "1.0.0.0"
    IfErrors version_done
    IntOp $4 $R0 >> 16
    IntOp $5 $R0 & 0xFFFF
    IntOp $6 $R1 >> 16
    IntOp $7 $R1 & 0xFFFF
    StrCpy $3 "$4.$5.$6.$7"
version_done:
    ${GetTime} "" "L" $4 $5 $6 $7 $8 $9 $R2
    WriteRegStr HKCU "${APP_KEY}.$NICK" "DisplayName" "Peer Chat ($NICK)"
    WriteRegStr HKCU "${APP_KEY}.$NICK" "DisplayVersion" "$3"
    WriteRegStr HKCU "${APP_KEY}.$NICK" "Publisher" "Peer"
    WriteRegStr HKCU "${APP_KEY}.$NICK" "InstallDate" "$6$5$4"
    WriteRegStr HKCU "${APP_KEY}.$NICK" "DisplayIcon" '"$INSTDIR\chat.exe"'
    WriteRegStr HKCU "${APP_KEY}.$NICK" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${APP_KEY}.$NICK" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${APP_KEY}.$NICK" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /uninstall=$NICK'
    WriteRegDWORD HKCU "${APP_KEY}.$NICK" "NoModify" 1
    WriteRegDWORD HKCU "${APP_KEY}.$NICK" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${APP_KEY}.$NICK" "EstimatedSize" $0
SectionEnd

; The uninstaller copies itself into the temporary folder and runs from there (the
; peer's way of removing its own file); INSTDIR is the folder it was started from.
; Without /uninstall= (the entry's UninstallString) the nickname is taken from the
; folder's name: what follows "C:\chat.".
Function un.onInit
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/uninstall=" $NICK
    IfErrors 0 +2
    StrCpy $NICK $INSTDIR "" 8
FunctionEnd

Section Uninstall
    DeleteRegKey HKCU "${APP_KEY}.$NICK"
    Delete "$DESKTOP\CHAT  $NICK.lnk"
    Delete "$SMPROGRAMS\CHAT  $NICK.lnk"
    Delete "$INSTDIR\chat.exe"
    Delete "$INSTDIR\chat.ini"
    Delete "$INSTDIR\first"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd
