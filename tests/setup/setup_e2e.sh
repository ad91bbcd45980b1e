#!/bin/bash
# setup_e2e.sh CASE LOCALE PREFIX BIN CLIENT_FILE LARGE_CLIENT_FILE
#
# One end-to-end case of the real setup.exe under Wine, typed into and clicked with
# xdotool: the window, the nickname checks and their messages, the installation on
# disk and its shortcuts, running clients, the unattended installation, the
# uninstallation, and the options /lang= and /log=. PREFIX is
# the Wine prefix, BIN the folder of setup.exe, setup_probe.exe and sample_client.exe,
# CLIENT_FILE the client executable that setup.exe carries, LARGE_CLIENT_FILE the one
# that setup_large.exe carries; HOST_TOOLS in the environment is the folder of the host
# tools (pack, damage_client). The Windows programs run
# with LC_ALL=LOCALE, from which Wine takes the user's language. Without a DISPLAY the
# case runs on a private Xvfb of its own.
set -u
case_name=$1 locale=$2 prefix=$3 bin=$4 client_file=$5 large_client_file=$6
here=$(dirname "$(readlink -f "$0")")
scripts=$here/../../scripts
# The case at another density has a display of its own, of the size DPI_SCREEN, and the
# prefix it is given sees WINE_RUN_DPI dots per inch (see scripts/wine-run.sh).
if [ "$case_name" = dpi ] && [ -z "${dpi_display:-}" ]; then
    export dpi_display=$DPI_SCREEN
    exec "$scripts/with-display.sh" --prefix="$prefix" --screen="$DPI_SCREEN" "$0" "$@"
fi
if [ -z "${DISPLAY:-}" ]; then
    exec "$scripts/with-display.sh" --prefix="$prefix" "$0" "$@"
fi
# A case that ctest gave a slot of the run drives the slot's display and prefix.
. "$scripts/slots.sh"
enter_slot "$prefix"
prefix=$slot_prefix
. "$scripts/setup-drive.sh"
drive_init "$prefix" "$bin"
drive_locale=$locale

fail() {
    echo "FAIL: $*"
    exit 1
}
expect_eq() {
    [ "$1" = "$2" ] || fail "$3: got '$1', expected '$2'"
}

# The window title and the language index of the first-run file for a locale or a
# language code; the locale of a language code is locale_of's answer.
language_of() {
    case $1 in
    fr*) title="Quelmora - Installation" language=0 ;;
    de*) title="Quelmora - Installation" language=2 ;;
    es*) title="Quelmora - Instalacion" language=3 ;;
    *) title="Quelmora - Installation" language=1 ;;
    esac
}
language_of "$locale"
locale_of() {
    case $1 in
    fr) echo fr_FR.UTF-8 ;;
    de) echo de_DE.UTF-8 ;;
    es) echo es_ES.UTF-8 ;;
    *) echo en_US.UTF-8 ;;
    esac
}

# The window's density: the program's pixels at v * dpi / 96 of the window's, rounded
# half away from zero as MulDiv does (v >= 0 here), and a window pixel back in the
# program's (the largest v whose place is at most p).
dpi=${WINE_RUN_DPI:-96}
scaled() { echo $((($1 * dpi + 48) / 96)); }
unscaled() { echo $(((96 * $1 + 47) / dpi)); }

clients=()
saved_folders=()
scratch=
cleanup() {
    [ -z "$scratch" ] || rm -rf "$scratch"
    end_setup
    for pid in "${clients[@]}"; do
        probe end-client "$pid" >/dev/null
    done
    for saved in "${saved_folders[@]}"; do
        probe folder "${saved%%=*}" "${saved#*=}" >/dev/null
    done
}
trap cleanup EXIT

remove() {
    probe remove "$1" >/dev/null || fail "cannot remove the installation for $1"
}

# What an installation can leave behind: installation directories and shortcuts.
leftovers() {
    find "$drive_c" -maxdepth 1 -name 'chat.*' | sort
    find "$drive_c/users" -name '*.lnk' | sort
}

# Partial files that an installation for $1 left in its directory.
partial_files() {
    find "$drive_c/chat.$1" -maxdepth 1 -name '*.part' 2>/dev/null | sort
}

# Whether the file $1 is one of the files $2, $3, ...
is_one_of() {
    local file=$1
    shift
    for candidate; do
        cmp -s "$file" "$candidate" && return 0
    done
    return 1
}

# The installation for $1 as the setup program makes it in language $2, with the
# client $3 (default: the carried one) and nothing else that it wrote.
check_installed() {
    local nick=$1 lang=$2 client=${3:-$client_file}
    local dir=$drive_c/chat.$nick
    [ -d "$dir" ] || fail "no directory $dir"
    cmp -s "$dir/chat.ini" <(printf '\r\n# chat.ini\r\n\r\n[icons]\r\n\r\n[settings]\r\n\r\n') ||
        fail "chat.ini of $nick: $(od -c "$dir/chat.ini" | head -n 3)"
    expect_eq "$(od -An -tx1 "$dir/first" | tr -s ' \n' ' ')" \
        " 01 00 00 00 04 00 00 00 0$lang 00 00 00 " "first of $nick"
    cmp -s "$dir/chat.exe" "$client" || fail "chat.exe of $nick is not the carried client"
    expect_eq "$(partial_files "$nick")" "" "partial files of $nick"
    local links
    links=$(probe links "$nick") || fail "shortcuts of $nick: $links"
    local target
    target=$(printf 'C:\\CHAT.%s' "$nick" | tr a-z A-Z)
    while IFS=$'\t' read -r folder link link_target workdir; do
        case $link in
        *"\\CHAT  $nick.lnk") ;;
        *) fail "$folder shortcut of $nick is named $link" ;;
        esac
        expect_eq "$link_target" "$target\\CHAT.EXE" "$folder shortcut's target"
        expect_eq "$workdir" "$target" "$folder shortcut's working directory"
    done <<<"$links"
}

# Starts the dialog and waits for its window.
open_dialog() {
    start_setup "$@"
    wait_window "$title" || fail "the dialog did not show"
    focus_setup || fail "cannot focus the dialog"
}

# Waits for the box of a situation (see setup_probe box) and presses the key $1.
press_on_box() {
    local key=$1
    shift
    local seen
    seen=$(probe box "$@") || fail "no box for $*: $seen"
    xdotool key "$key"
}

# The same for a box after which the dialog asks again: the box goes away.
dismiss_box() {
    press_on_box "$@"
    local seen
    seen=$(probe no-box) || fail "the box for ${*:2} stayed after $1"
}

# Types a nickname, sees it in the field ($3, what the field holds, if not all of it)
# and asks for the check in the way given: Return, Tab, a click on the continue
# button (160 x 32 at 280, 236 in the client area, its middle at the window's scale)
# or a tap on it (press and release sent at once, as a touchpad or xdotool's click
# makes them).
enter_nickname() {
    local nick=$1 how=$2 shown=${3:-$1}
    xdotool type --delay 30 -- "$nick"
    local seen
    seen=$(probe dialog "$shown") || fail "$seen"
    local window
    case $how in
    enter) xdotool key Return ;;
    tab) xdotool key Tab ;;
    tap)
        window=$(probe window) || fail "$window"
        read -r _ _ _ _ _ _ cx cy _ _ <<<"$window"
        xdotool mousemove $((cx + $(scaled 360))) $((cy + $(scaled 252))) click 1
        ;;
    click)
        # The win layer looks at the mouse button's state rather than queueing clicks,
        # so the button is held until the dialog shows it pressed, as a hand would.
        window=$(probe window) || fail "$window"
        read -r _ _ _ _ _ _ cx cy _ _ <<<"$window"
        xdotool mousemove $((cx + $(scaled 360))) $((cy + $(scaled 252))) mousedown 1
        seen=$(probe dialog "$shown" pressed)
        local pressed=$?
        xdotool mouseup 1
        [ $pressed = 0 ] || fail "the button was not drawn pressed: $seen"
        ;;
    esac
}

# Fails when a window of the program shows before it ends.
expect_no_window() {
    local shown
    while kill -0 "$setup_pid" 2>/dev/null; do
        shown=$(xdotool search --onlyvisible --name '^(Quelmora|setup|uninstall)' 2>/dev/null)
        [ -z "$shown" ] || fail "a window showed: $(xdotool getwindowname "$shown")"
        sleep 0.05
    done
}

# Waits until the file $1 exists.
wait_file() {
    local deadline=$(($(date +%s) + drive_bound))
    until [ -e "$1" ]; do
        [ "$(date +%s)" -le $deadline ] || return 1
        sleep 0.02
    done
}

expect_exit() {
    wait_setup_exit || fail "setup.exe did not end"
    expect_eq "$setup_status" "$1" "exit status"
}

# An installation through the dialog, checked on disk.
install_through_dialog() {
    local nick=$1 how=$2 installed=${3:-$1}
    remove "$installed"
    open_dialog
    enter_nickname "$nick" "$how" "$installed"
    press_on_box Return success "$installed"
    expect_exit 0
    check_installed "$installed" "$language"
    remove "$installed"
}

# Waits for the program to end and checks its exit status and that the command line's
# refusal ($*: words, the last one the status) changed nothing.
expect_refused() {
    local status=${*: -1} before
    before=$(leftovers)
    start_setup "${@:1:$#-1}"
    expect_exit "$status"
    expect_eq "$(leftovers)" "$before" "what ${*:1:$#-1} left"
}

# The entry of $1 in the list of installed apps is there, or (with $2 = none) is not.
check_entry() {
    local answer
    answer=$(probe entry "$1")
    if [ "${2:-}" = none ]; then
        expect_eq "$answer" "no entry" "the entry of $1"
    else
        [ -n "$answer" ] && [ "$answer" != "no entry" ] || fail "no entry for $1"
    fi
}

# Nothing of the installation for $1 is left: directory, shortcuts, entry.
check_uninstalled() {
    [ ! -e "$drive_c/chat.$1" ] || fail "chat.$1 stays: $(ls -A "$drive_c/chat.$1")"
    [ -z "$(find "$drive_c/users" -name "CHAT  $1.lnk")" ] || fail "a shortcut of $1 stays"
    check_entry "$1" none
}

# The uninstallers that removed themselves, moved to the temporary folder: each is the
# program, and they are removed.
moved_uninstallers() {
    find "$drive_c/users" -path '*/Temp/chat-uninstall-*.exe'
}
clear_moved_uninstallers() {
    local moved
    while read -r moved; do
        [ -n "$moved" ] || continue
        cmp -s "$moved" "$bin/setup-stub.exe" || fail "$moved is not the stub"
        rm -f "$moved"
    done <<<"$(moved_uninstallers)"
}

# The log file $1 with its stamps checked and taken off, plain line ends.
log_lines() {
    local stamp='^[0-9][0-9]/[0-9][0-9]/[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] : '
    local unstamped
    unstamped=$(tr -d '\r' <"$1" | grep -cv "$stamp")
    [ "$unstamped" = 0 ] || fail "lines without a stamp in $1: $(tr -d '\r' <"$1")"
    tr -d '\r' <"$1" | sed "s#$stamp##"
}

# A client running from the installation of $1 (the sample client in place of chat.exe,
# whatever the carried client is); client_pid is its Windows process id.
start_client() {
    local nick=$1
    shift
    remove "$nick"
    start_setup "/nick=$nick"
    expect_exit 0
    cp "$bin/sample_client.exe" "$drive_c/chat.$nick/chat.exe" || fail "cannot copy the client"
    local answer
    answer=$(probe start-client "$nick" "$@") || fail "$answer"
    client_pid=${answer#client }
    clients+=("$client_pid")
}

# What setup_reader.exe reads of a window, as a screen reader would. Its errors go
# nowhere: the system services that its first use of COM starts would keep them open,
# and ctest would wait for them as for the test.
reader() { wine_run "$bin/setup_reader.exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }

# Fails unless the text $1 (what the reader read of $2) holds each of the lines $3, ...
expect_read() {
    local text=$1 what=$2
    shift 2
    for line; do
        grep -qF -- "$line" <<<"$text" || fail "$what without '$line': $text"
    done
}

visible_client() {
    xdotool search --onlyvisible --name "^CHAT $1\$" 2>/dev/null
}

# The uninstaller's question box, answered with Enter, then its report, dismissed with
# Enter; each box's text is checked to hold $1 and $2 when they are given.
confirm_removal() {
    wait_window "Quelmora Chat" || fail "the uninstaller asked nothing"
    [ -z "${1:-}" ] || expect_read "$(reader texts "Quelmora Chat")" "the question" "$1"
    focus_setup || fail "cannot focus the question"
    local question=$setup_window
    xdotool key Return
    while wait_window "Quelmora Chat" && [ "$setup_window" = "$question" ]; do
        sleep 0.05
    done
    [ -n "$setup_window" ] || fail "no box after the removal"
    [ -z "${2:-}" ] || expect_read "$(reader texts "Quelmora Chat")" "the report" "$2"
    focus_setup || fail "cannot focus the report"
    xdotool key Return
}

case $case_name in
language)
    # Where the window stands, its title, and an installation in the language of
    # LC_ALL; in English through a click on the button.
    [ "$(xdotool getdisplaygeometry)" = "1024 768" ] || fail "the display is not 1024 x 768"
    nick=t$language-${locale:0:2}
    how=enter
    [ "$language" = 1 ] && how=click
    remove "$nick"
    open_dialog
    expect_eq "$(xdotool getwindowname "$setup_window")" "$title" "window title"
    window=$(probe window) || fail "$window"
    expect_eq "$(echo "$window" | cut -d' ' -f1-5)" "window 137 109 750 550" "window place"
    enter_nickname "$nick" "$how"
    press_on_box Return success "$nick"
    expect_exit 0
    check_installed "$nick" "$language"
    remove "$nick"
    ;;
names)
    # "-" and "_" are nicknames; Tab and a tap on the button ask for the check as
    # Enter does; a ninth character cannot be typed.
    install_through_dialog - enter
    install_through_dialog _ tab
    install_through_dialog t-tap tap
    remove abcdefghi
    install_through_dialog abcdefghi enter abcdefgh
    [ ! -e "$drive_c/chat.abcdefghi" ] || fail "a nine-character nickname was installed"
    ;;
refusals)
    # Each refused nickname shows its box and the dialog asks again, with the focus
    # back in the field and the caret at the end of its text, wherever it stood: what
    # is typed next goes on the end, and the field is cleared from the keyboard for the
    # next try. Escape then ends the dialog, and nothing was created. The accented
    # letter is typed as its key.
    before=$(leftovers)
    open_dialog
    for bad in "a b" "b.b" "a+b" "ren:eacute"; do
        xdotool key End && xdotool key --repeat 8 BackSpace
        xdotool type -- "${bad%%:*}"
        case $bad in
        *:*) xdotool key "${bad#*:}" ;;
        *) seen=$(probe dialog "$bad") || fail "$seen" ;;
        esac
        xdotool key Home Return
        dismiss_box Return character
        seen=$(probe focus field) || fail "after the box: $seen"
        case $bad in
        *:*) ;;
        *)
            xdotool type z
            seen=$(probe dialog "${bad}z") || fail "typed after the box: $seen"
            ;;
        esac
    done
    xdotool key End && xdotool key --repeat 8 BackSpace
    seen=$(probe dialog) || fail "$seen"
    xdotool key Return
    dismiss_box Escape empty
    seen=$(probe dialog) || fail "after the box: $seen"
    seen=$(probe focus field) || fail "after the box: $seen"
    xdotool key Escape
    expect_exit 0
    expect_eq "$(leftovers)" "$before" "what the refused nicknames left"
    ;;
running-client)
    # A client that closes on request is closed, and the installation goes ahead.
    start_client t-run
    open_dialog
    enter_nickname t-run enter
    press_on_box Return success t-run
    expect_exit 0
    check_installed t-run "$language"
    [ -z "$(visible_client t-run)" ] || fail "the running client was not closed"
    remove t-run
    ;;
stubborn-client)
    # A client that ignores the request keeps chat.exe: the failure box of outcome 8,
    # and the client's file is left as it was.
    start_client t-stay --ignore-close
    open_dialog
    enter_nickname t-stay enter
    press_on_box Return failure 8
    expect_exit 0
    cmp -s "$drive_c/chat.t-stay/chat.exe" "$bin/sample_client.exe" || fail "chat.exe was changed"
    expect_eq "$(partial_files t-stay)" "" "partial files"
    probe end-client "$client_pid" >/dev/null
    remove t-stay
    ;;
close-during-wait)
    # Closing the window while the installation waits for a client to close ends the
    # program at once, with status 0. "first" is written just before chat.exe is
    # opened, so its appearing marks the start of the 3-second wait.
    start_client t-close --ignore-close
    rm -f "$drive_c/chat.t-close/first"
    open_dialog
    enter_nickname t-close enter
    wait_file "$drive_c/chat.t-close/first" || fail "the installation did not start"
    waiting=$(now)
    xdotool key alt+F4
    expect_exit 0
    ended=$(seconds_since "$waiting")
    below "$ended" 3 || fail "setup.exe ended ${ended}s into the 3-second wait"
    echo "ended ${ended}s into the wait"
    cmp -s "$drive_c/chat.t-close/chat.exe" "$bin/sample_client.exe" || fail "chat.exe was changed"
    probe end-client "$client_pid" >/dev/null
    remove t-close
    ;;
unattended)
    # /nick=NAME: the same checks and installation with no window, the outcome as the
    # exit status.
    before=$(leftovers)
    for refused in "/nick=a.b:7" "/NICK=:6" "/Nick=abcdefghi:7" "/nick=a b:7"; do
        start_setup "${refused%:*}"
        expect_exit "${refused##*:}"
    done
    # The option without "=NAME" is a script's mistake: status 2, and no window waits.
    for words in "/nick bob" "/nick" "/nick:bob" "/NICK /nick=t_un"; do
        start_setup $words
        expect_exit 2
    done
    # So is another program's switch, or a misspelt option: at once, with no window.
    for words in /S /quiet /silent /VERYSILENT -nick=t_un --nick=t_un /nickname=t_un \
        "/S /nick=t_un"; do
        start_setup $words
        expect_no_window
        expect_exit 2
    done
    # /? and /help show the options in a box, and end with 0.
    for word in "/?" /HELP; do
        start_setup "$word"
        wait_window "Setup" || fail "$word showed no box"
        focus_setup || fail "cannot focus the box of $word"
        xdotool key Return
        expect_exit 0
    done
    expect_eq "$(leftovers)" "$before" "what the refused nicknames left"
    remove t_un
    start_setup /NiCk=t_un
    expect_exit 0
    check_installed t_un "$language"
    # A stubborn client: outcome 8 after the wait, and no window shows meanwhile.
    start_client t_un --ignore-close
    start_setup /nick=t_un
    expect_no_window
    expect_exit 8
    probe end-client "$client_pid" >/dev/null
    remove t_un
    ;;
uninstall)
    # The installation's uninstaller, the program without its client, removes
    # everything, itself and the directory included; the entry it was started from
    # reads back as installed.
    clear_moved_uninstallers
    rm -rf "$drive_c/chat.t-un"  # with what an earlier run kept in it
    remove t-un
    before=$(leftovers)
    start_setup /nick=t-un
    expect_exit 0
    dir=$drive_c/chat.t-un
    cmp -s "$dir/uninstall.exe" "$bin/setup-stub.exe" || fail "the uninstaller is not the stub"
    kib=$((($(stat -c %s "$dir/chat.exe") + $(stat -c %s "$dir/uninstall.exe") + 41 + 12 + 1023) / 1024))
    command='"C:\chat.t-un\uninstall.exe"'
    # The client's own version (the sample client's version resource), the day of the
    # installation, and a question for a person where a script gets the silent form.
    expect_eq "$(probe entry t-un)" "DisplayIcon=\"C:\\chat.t-un\\chat.exe\"
DisplayName=\"Quelmora Chat (t-un)\"
DisplayVersion=\"2.4.0.17\"
EstimatedSize=$kib
InstallDate=\"$(date +%Y%m%d)\"
InstallLocation=\"C:\\chat.t-un\"
NoModify=1
NoRepair=1
Publisher=\"Quelmora\"
QuietUninstallString=\"$command /uninstall=t-un\"
UninstallString=\"$command\"" "the entry"
    # Wine's own uninstall program lists the entry and starts its command line, as the
    # Windows app list does: the uninstaller asks, and says what it did.
    listed=$(wine_run uninstaller --list </dev/null | tr -d '\r' | grep -F 'QuelmoraChat.t-un|')
    expect_eq "$listed" "QuelmoraChat.t-un|||Quelmora Chat (t-un)" "the app list"
    wine_run uninstaller --remove QuelmoraChat.t-un </dev/null >/dev/null &
    app_list=$!
    confirm_removal
    wait "$app_list" || fail "the app list cannot start the uninstaller"
    deadline=$(($(date +%s) + drive_bound))
    while [ -e "$dir" ] && [ "$(date +%s)" -le $deadline ]; do sleep 0.05; done
    check_uninstalled t-un
    expect_eq "$(leftovers)" "$before" "what the uninstallation left"
    # It waits in the temporary folder for the next restart or the next run.
    moved=$(moved_uninstallers)
    [ "$(wc -l <<<"$moved")" = 1 ] && cmp -s "$moved" "$bin/setup-stub.exe" ||
        fail "moved uninstallers: $moved"
    # The next run removes it, and only what is an uninstaller: a file of the user's
    # with such a name stays.
    temp=$(dirname "$moved")
    cp "$bin/sample_client.exe" "$temp/chat-uninstall-mytool.exe" || fail "cannot copy"
    expect_refused /uninstall=t-never 20
    expect_eq "$(moved_uninstallers)" "$temp/chat-uninstall-mytool.exe" "what the next run left"
    rm -f "$temp/chat-uninstall-mytool.exe"

    # A changed chat.ini and a file the client made stay, and so does the directory.
    start_setup /nick=t-un
    expect_exit 0
    printf '[settings]\r\nsound=0\r\n' >"$dir/chat.ini"
    echo "log of the client" >"$dir/client.log"
    start_setup /UNINSTALL=t-un
    expect_exit 0
    expect_eq "$(ls -A "$dir" | tr '\n' ' ')" "chat.ini client.log " "what stays in chat.t-un"
    [ -z "$(find "$drive_c/users" -name 'CHAT  t-un.lnk')" ] || fail "a shortcut stays"
    check_entry t-un none
    rm -rf "$dir"

    # Nothing installed, and names that no nickname can be: nothing changes.
    expect_refused /uninstall= 6
    for bad in '..\chat.t-un' a.b 'C:\x' abcdefghi '\'; do
        expect_refused "/uninstall=$bad" 7
    done
    expect_refused /nick=t-un /uninstall=t-un 2
    # An option named without "=" is a script's mistake, whichever option it is.
    expect_refused /uninstall t-un 2
    expect_refused /nick=t-un /lang de 2
    ;;
uninstall-box)
    # The installed uninstaller started without options, as a double click or the app
    # list starts it: a question first. Escape keeps everything (status 25); Enter
    # removes, and a second box says so.
    clear_moved_uninstallers
    remove t-box
    start_setup /nick=t-box
    expect_exit 0
    start_program 'C:\chat.t-box\uninstall.exe'
    wait_window "Quelmora Chat" || fail "the uninstaller asked nothing"
    expect_read "$(reader texts "Quelmora Chat")" "the question" \
        "Voulez-vous supprimer Quelmora Chat pour le pseudo t-box ?"
    focus_setup || fail "cannot focus the question"
    xdotool key Escape
    expect_exit 25
    check_installed t-box "$language"
    # The entry's command line (the app list runs it: see the case "uninstall"), with
    # the German language.
    command=$(probe entry t-box | sed -n 's/^UninstallString="\(.*\)"$/\1/p')
    expect_eq "$command" '"C:\chat.t-box\uninstall.exe"' "the entry's command line"
    command=${command#\"}
    start_program "${command%\"}" /lang=de
    confirm_removal "Möchten Sie Quelmora Chat für den Namen t-box entfernen?" \
        "Quelmora Chat für den Namen t-box wurde entfernt."
    expect_exit 0
    check_uninstalled t-box
    clear_moved_uninstallers
    # A copy outside an installation's folder is the stub, for a distributor.
    cp "$bin/setup-stub.exe" "$drive_c/t-box-copy.exe"
    start_program 'C:\t-box-copy.exe'
    wait_window "Setup" || fail "the copy showed no box"
    focus_setup || fail "cannot focus the box"
    xdotool key Return
    expect_exit 1
    rm -f "$drive_c/t-box-copy.exe"
    ;;
uninstall-clients)
    # A running client is asked to close and everything goes; the client of another
    # nickname runs on. One that stays keeps chat.exe: status 21 after the wait, and
    # nothing is removed.
    start_client t-ua
    other_pid=$client_pid
    start_client t-uc
    start_program 'C:\chat.t-uc\uninstall.exe' /uninstall=t-uc
    expect_exit 0
    check_uninstalled t-uc
    [ -z "$(visible_client t-uc)" ] || fail "the running client was not closed"
    [ -n "$(visible_client t-ua)" ] || fail "the client of another nickname was closed"
    probe end-client "$other_pid" >/dev/null
    remove t-ua
    clear_moved_uninstallers
    start_client t-uc --ignore-close
    start_program 'C:\chat.t-uc\uninstall.exe' /uninstall=t-uc
    expect_no_window
    expect_exit 21
    dir=$drive_c/chat.t-uc
    for file in chat.exe chat.ini first uninstall.exe; do
        [ -e "$dir/$file" ] || fail "$file was removed"
    done
    probe links t-uc >/dev/null || fail "a shortcut was removed"
    check_entry t-uc
    [ -z "$(moved_uninstallers)" ] || fail "the uninstaller moved away"
    probe end-client "$client_pid" >/dev/null
    remove t-uc
    ;;
lang)
    # /lang= in place of the user's language, for the dialog, its messages and the
    # first-run file, and the same without the window; another value is ignored.
    for code in fr en de es; do
        user=it_IT.UTF-8  # English
        [ $code = en ] && user=de_DE.UTF-8
        language_of $code
        drive_locale=$(locale_of $code)  # the probe reads the screen in this language
        nick=tl-$code
        remove $nick
        drive_locale=$user start_setup /nick=$nick /LANG=$code
        expect_exit 0
        check_installed $nick "$language"
        remove $nick
        drive_locale=$user open_dialog /lang=$code
        enter_nickname $nick enter
        press_on_box Return success $nick
        expect_exit 0
        check_installed $nick "$language"
        remove $nick
    done
    drive_locale=de_DE.UTF-8
    remove tl-it
    start_setup /nick=tl-it /lang=it
    expect_exit 0
    check_installed tl-it 2
    remove tl-it
    ;;
log)
    # /log=PATH: what a success, a failure and an uninstallation did, each line stamped
    # with the date and the time, the runs one after another in the file.
    log=$drive_c/t-log.log
    rm -f "$log"
    remove t-log
    start_setup /nick=t-log '/log=C:\t-log.log'
    expect_exit 0
    links=$(probe links t-log) || fail "$links"
    desktop=$(sed -n 1p <<<"$links" | cut -f2)
    programs=$(sed -n 2p <<<"$links" | cut -f2)
    d='C:\chat.t-log'
    key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\QuelmoraChat.t-log'
    success="info: setup : language fr
info: install : made $d
info: install : wrote $d\\chat.ini
info: install : wrote $d\\first
info: install : wrote $d\\chat.exe
info: install : made shortcut $desktop
info: install : made shortcut $programs
info: install : wrote $d\\uninstall.exe
info: applist : registered $key
info: setup : installation for t-log ends with status 0
info: setup : exit status 0"
    expect_eq "$(log_lines "$log")" "$success" "the log of a success"
    cp "$bin/sample_client.exe" "$drive_c/chat.t-log/chat.exe" || fail "cannot copy the client"
    answer=$(probe start-client t-log --ignore-close) || fail "$answer"
    clients+=("${answer#client }")
    start_setup /nick=t-log /lang=de '/log=C:\t-log.log'
    expect_exit 8
    failure="info: setup : language de
info: install : kept $d\\chat.ini
info: install : kept $d\\first
found CHAT window : close it
error: install : cannot replace $d\\chat.exe
info: setup : installation for t-log ends with status 8
info: setup : exit status 8"
    expect_eq "$(log_lines "$log")" "$success
$failure" "the log of a success and a failure"
    probe end-client "${answer#client }" >/dev/null
    clear_moved_uninstallers
    start_program 'C:\chat.t-log\uninstall.exe' /uninstall=t-log '/log=C:\t-log.log'
    expect_exit 0
    check_uninstalled t-log
    clear_moved_uninstallers
    removal="info: setup : language fr
info: uninstall : removed $d\\chat.exe
info: uninstall : removed $d\\first
info: uninstall : removed $d\\chat.ini
info: uninstall : removed $desktop
info: uninstall : removed $programs
info: applist : removed $key
info: uninstall : moved $d\\uninstall.exe to TEMP
info: uninstall : removed $d
info: setup : exit status 0"
    expect_eq "$(log_lines "$log" | tail -n 10 | sed -E 's/ to .*\\chat-uninstall-[0-9]+\.exe$/ to TEMP/')" \
        "$removal" "the log of the uninstallation"
    rm -f "$log"
    # A log that cannot be made ends the run before anything is done: status 5.
    remove t-log
    expect_refused /nick=t-log '/log=C:\no-such-folder\t-log.log' 5
    expect_refused /uninstall=t-log '/log=C:\no-such-folder\t-log.log' 5
    ;;
stub)
    # The program without a client: a box that says so, or unattended nothing at all,
    # and status 1 either way.
    drive_setup=setup-stub.exe
    before=$(leftovers)
    start_setup /nick=t_stub
    expect_exit 1
    start_setup
    wait_window "Setup" || fail "the stub showed no box"
    focus_setup || fail "cannot focus the box"
    xdotool key Return
    expect_exit 1
    expect_eq "$(leftovers)" "$before" "what the stub left"
    ;;
signed)
    # The release signed with a throw-away certificate installs, with an uninstaller
    # that is the signed stub; one byte changed in
    # the carried image fails the signature check and the image check (outcome 11),
    # and nothing of the client is written.
    work=$(mktemp -d)
    trap 'cleanup; rm -rf "$work"' EXIT
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" \
        -days 1 -subj "/CN=Throw-away test signer" >/dev/null 2>&1 || fail "openssl"
    "$scripts/dist.sh" --pack="$HOST_TOOLS/pack" --client="$client_file" \
        --cert="$work/cert.pem" --key="$work/key.pem" "$bin" "$work/dist" >/dev/null ||
        fail "signing the release"
    # The released setup.exe is, before its own signature, what `pack --setup` makes of
    # the released (signed) stub.
    "$HOST_TOOLS/pack" --setup "$work/dist/setup-stub.exe" "$client_file" \
        "$work/repacked.exe" >/dev/null &&
        osslsigncode remove-signature -in "$work/dist/setup.exe" -out "$work/unsigned.exe" \
            >/dev/null 2>&1 &&
        cmp -s "$work/repacked.exe" "$work/unsigned.exe" || fail "pack --setup on the signed stub"
    # pack says what it found: the client's version and the kept signature.
    packed=$("$HOST_TOOLS/pack" --setup "$work/dist/setup-stub.exe" "$client_file" \
        "$work/repacked.exe") || fail "pack --setup"
    expect_read "$packed" "what pack said" "version 2.4.0.17" \
        "the uninstaller it installs keeps the stub's signature"
    drive_setup=$work/dist/setup.exe
    remove t_sig
    start_setup /nick=t_sig
    expect_exit 0
    check_installed t_sig "$language"
    # The installed uninstaller is the released, signed stub, and its signature holds.
    cmp -s "$drive_c/chat.t_sig/uninstall.exe" "$work/dist/setup-stub.exe" ||
        fail "the uninstaller is not the signed stub"
    osslsigncode verify -CAfile "$work/cert.pem" -in "$drive_c/chat.t_sig/uninstall.exe" \
        >/dev/null 2>&1 || fail "the uninstaller's signature does not verify"
    remove t_sig
    cp "$work/dist/setup.exe" "$work/damaged.exe"
    "$HOST_TOOLS/damage_client" --image "$work/damaged.exe" "$client_file" ||
        fail "cannot damage the image"
    if osslsigncode verify -CAfile "$work/cert.pem" -in "$work/damaged.exe" >/dev/null 2>&1; then
        fail "the signature of the damaged program verifies"
    fi
    drive_setup=$work/damaged.exe
    start_setup /nick=t_sig
    expect_exit 11
    [ ! -s "$drive_c/chat.t_sig/chat.exe" ] || fail "the damaged program wrote chat.exe"
    remove t_sig
    ;;
full-disk)
    # Writes that fail past a file-size limit, as on a full disk. Over an installed
    # client: outcome 11, and the old client, the starter files and the shortcuts stay
    # as they were.
    remove t-full
    start_setup /nick=t-full
    expect_exit 0
    dir=$drive_c/chat.t-full
    old=$PWD/old-client.$$
    { cat "$bin/sample_client.exe"; printf 'an older client'; } >"$old"
    cp "$old" "$dir/chat.exe"
    drive_file_limit=8  # KiB: the client is written in part
    start_setup /nick=t-full
    expect_exit 11
    cmp -s "$dir/chat.exe" "$old" || fail "the old client was not kept whole"
    rm -f "$old"
    expect_eq "$(partial_files t-full)" "" "partial files after the failed write"
    probe links t-full >/dev/null || fail "the shortcuts went"
    # A first installation with no room at all: no starter file stays behind, empty or
    # not, and a run with room writes both.
    remove t-full
    drive_file_limit=0
    start_setup /nick=t-full
    expect_exit 11
    expect_eq "$(find "$dir" -type f | sort)" "" "files after a failed first installation"
    drive_file_limit=
    start_setup /nick=t-full
    expect_exit 0
    check_installed t-full "$language"
    remove t-full
    ;;
interrupted)
    # The program killed, and its window closed, at moments of the installation of a
    # large client: its starter file written, its partial file just made, half written,
    # and the client in place. chat.exe is always the old client or the new one, whole;
    # a run afterwards installs the new one and leaves no partial file.
    drive_setup=setup_large.exe
    dir=$drive_c/chat.t-int
    remove t-int
    start_setup /nick=t-int
    expect_exit 0
    size=$(stat -c %s "$large_client_file")
    first=$(windows_path "$dir/first")
    part=$(windows_path "$dir/chat.exe.part")
    client=$(windows_path "$dir/chat.exe")
    for moment in "kill $first 12" "close $part 0" "kill $part $((size / 2))" \
        "close $part $((size / 2))" "kill $client $size" "close $client $size"; do
        read -r how file bytes <<<"$moment"
        cp "$bin/sample_client.exe" "$dir/chat.exe"
        rm -f "$dir/first" interrupt.ready
        open_dialog
        # The probe watches before the installation starts.
        probe interrupt "$how" "$file" "$bytes" "$(z_path .)\\interrupt.ready" >interrupt.out &
        watcher=$!
        wait_file interrupt.ready || fail "the probe does not watch"
        enter_nickname t-int enter
        wait $watcher || fail "$moment: $(cat interrupt.out)"
        seen=$(cat interrupt.out)
        wait_setup_exit || fail "setup.exe did not end after $moment"
        if cmp -s "$dir/chat.exe" "$bin/sample_client.exe"; then
            state="the old client"
        elif cmp -s "$dir/chat.exe" "$large_client_file"; then
            state="the new client"
        else
            fail "after $moment ($seen): chat.exe is neither client whole"
        fi
        echo "$how at ${file##*\\} $bytes: $seen, chat.exe $state"
        # A run after one that left its partial file installs the client whole and
        # removes it (before the next interruption, whose moment it would confuse).
        if [ -n "$(partial_files t-int)" ]; then
            start_setup /nick=t-int
            expect_exit 0
            check_installed t-int "$language" "$large_client_file"
        fi
    done
    rm -f interrupt.ready interrupt.out
    start_setup /nick=t-int
    expect_exit 0
    check_installed t-int "$language" "$large_client_file"
    remove t-int
    ;;
shell-folders)
    # A desktop value that is empty or relative names no folder: outcome 12 and no
    # link written anywhere, through the dialog and unattended. A relative programs
    # value: the desktop link alone.
    desktop=$(probe folder desktop) || fail "no desktop value"
    programs=$(probe folder programs) || fail "no programs value"
    saved_folders=("desktop=$desktop" "programs=$programs")
    scratch=$PWD/shell-folders.$$
    mkdir -p "$scratch/Desktop" && cd "$scratch" || fail "cannot make $scratch"
    remove t-rel
    stray() {
        find "$scratch" "$drive_c" / -maxdepth 2 -name 'CHAT  t-rel.lnk' 2>/dev/null
    }
    probe folder desktop "" || fail "cannot set the desktop value"
    open_dialog
    enter_nickname t-rel enter
    press_on_box Return failure 12
    expect_exit 0
    expect_eq "$(stray)" "" "links for an empty desktop value"
    for value in Desktop . C:; do
        probe folder desktop "$value" || fail "cannot set the desktop value"
        start_setup /nick=t-rel
        expect_exit 12
        expect_eq "$(stray)" "" "links for the desktop value '$value'"
    done
    probe folder desktop "$desktop"
    probe folder programs Desktop || fail "cannot set the programs value"
    start_setup /nick=t-rel
    expect_exit 0
    expect_eq "$(stray)" "" "links for the programs value 'Desktop'"
    probe folder programs "$programs"
    links=$(probe links t-rel)
    [[ $links == desktop$'\t'*$'\n'"programs none" ]] || fail "the shortcuts: $links"
    remove t-rel
    ;;
other-class-client)
    # chat.exe held by a program whose window has the client's title but another
    # class: it gets no close request, and after the wait comes the failure box of
    # outcome 8. An Enter pressed during the wait does not dismiss that box: it stays
    # until a key is pressed once it is shown.
    start_client t-cls --other-class
    rm -f "$drive_c/chat.t-cls/first"
    open_dialog
    enter_nickname t-cls enter
    wait_file "$drive_c/chat.t-cls/first" || fail "the installation did not start"
    xdotool key Return
    seen=$(probe box failure 8) || fail "no failure box: $seen"
    shown=$(now)
    until ! below "$(seconds_since "$shown")" 0.5; do
        kill -0 "$setup_pid" 2>/dev/null || fail "the box went without a key pressed after it showed"
        sleep 0.05
    done
    seen=$(probe box failure 8) || fail "the box went: $seen"
    xdotool key Return
    expect_exit 0
    [ -n "$(visible_client t-cls)" ] || fail "the other program's window was closed"
    cmp -s "$drive_c/chat.t-cls/chat.exe" "$bin/sample_client.exe" || fail "chat.exe was changed"
    expect_eq "$(partial_files t-cls)" "" "partial files"
    probe end-client "$client_pid" >/dev/null
    remove t-cls
    ;;
resources)
    # What Windows shows in the file's properties, the icon and the manifest.
    answer=$(probe resources "$(z_path "$bin/setup.exe")")
    expected="version 1.0.0.0
ProductName: Quelmora Chat
ProductVersion: 1.0.0.0
FileDescription: Quelmora Chat Setup
FileVersion: 1.0.0.0
OriginalFilename: setup.exe
icon 1000: yes
manifest asInvoker: yes"
    expect_eq "$answer" "$expected" "resources of setup.exe"
    ;;
concurrent)
    # An installation of a large client and an uninstallation of the same nickname,
    # started together or up to 0.3 s apart, in both orders, never overlap: the end is
    # always whole, and the statuses say which. Removed with everything when the
    # removal came second (0 and 0); installed with everything when it came first and
    # found nothing (0 and 20).
    remove t-race
    installed=0 removed=0
    for round in 0 1 2 3 4 5 6 7 8 9 10 11; do
        delay=0.$((round % 4))
        first=(setup_large.exe /nick=t-race) second=(setup-stub.exe /uninstall=t-race)
        if [ $((round % 2)) = 1 ]; then
            first=(setup-stub.exe /uninstall=t-race) second=(setup_large.exe /nick=t-race)
        fi
        wine_run "$bin/${first[0]}" "${first[1]}" </dev/null >/dev/null 2>&1 &
        first_pid=$!
        sleep "$delay"
        wine_run "$bin/${second[0]}" "${second[1]}" </dev/null >/dev/null 2>&1 &
        second_pid=$!
        wait $first_pid
        first_status=$?
        wait $second_pid
        second_status=$?
        install_status=$first_status uninstall_status=$second_status
        if [ $((round % 2)) = 1 ]; then
            install_status=$second_status uninstall_status=$first_status
        fi
        expect_eq "$install_status" 0 "round $round: the installation's status"
        case $uninstall_status in
        0)
            check_uninstalled t-race
            removed=$((removed + 1))
            ;;
        20)
            check_installed t-race "$language" "$large_client_file"
            cmp -s "$drive_c/chat.t-race/uninstall.exe" "$bin/setup-stub.exe" ||
                fail "round $round: no uninstaller"
            check_entry t-race
            installed=$((installed + 1))
            remove t-race
            ;;
        *) fail "round $round: the uninstallation ended with $uninstall_status" ;;
        esac
        clear_moved_uninstallers
    done
    echo "installed whole $installed times, removed whole $removed times"
    ;;
lock-wait)
    # A run for a nickname whose lock another run holds (in any case of its letters)
    # waits until it is let go, then works: unattended and through the dialog after
    # Enter. A run for another nickname does not wait.
    remove t-wait
    remove t-free
    hold() {
        rm -f lock.ready
        probe hold-lock "$1" "$2" "$(z_path .)\\lock.ready" >/dev/null &
        holder=$!
        wait_file lock.ready || fail "the lock of $1 was not taken"
        held=$(now)
    }
    hold T-WAIT 3000
    start_setup /nick=t-free
    expect_exit 0
    took=$(seconds_since "$held")
    below "$took" 2.5 || fail "t-free waited ${took}s for the lock of t-wait"
    check_installed t-free "$language"
    start_setup /nick=t-wait
    expect_exit 0
    took=$(seconds_since "$held")
    below "$took" 2.9 && fail "t-wait ended ${took}s after the lock was taken, before it was let go"
    wait $holder || fail "the lock's holder failed"
    check_installed t-wait "$language"
    hold t-wait 3000
    open_dialog
    enter_nickname t-wait enter
    press_on_box Return success t-wait
    took=$(seconds_since "$held")
    below "$took" 2.9 && fail "the dialog reported ${took}s after the lock was taken"
    expect_exit 0
    wait $holder || fail "the lock's holder failed"
    check_installed t-wait "$language"
    remove t-wait
    remove t-free
    rm -f lock.ready
    ;;
damaged-file)
    # A setup program whose own file cannot give the uninstaller it would write (one
    # byte appended; a security directory pointing outside the file), or whose carried
    # image is damaged: status 11 before anything is made, not even the folder.
    work=$(mktemp -d)
    trap 'cleanup; rm -rf "$work"' EXIT
    remove t-dmg
    before=$(leftovers)
    cp "$bin/setup.exe" "$work/appended.exe" && printf x >>"$work/appended.exe" || fail "appended.exe"
    cp "$bin/setup.exe" "$work/outside.exe" &&
        "$HOST_TOOLS/damage_client" --security "$work/outside.exe" "$client_file" || fail "outside.exe"
    cp "$bin/setup.exe" "$work/image.exe" &&
        "$HOST_TOOLS/damage_client" --image "$work/image.exe" "$client_file" || fail "image.exe"
    for program in appended outside image; do
        drive_setup=$work/$program.exe
        start_setup /nick=t-dmg
        expect_exit 11
        expect_eq "$(leftovers)" "$before" "what $program.exe left"
        check_entry t-dmg none
    done
    ;;
links)
    # An installation folder that is a link to another folder is not used: the
    # installation ends with status 24 and the removal too, and nothing in the folder
    # it leads to changes. Files of an installation that are links are never followed:
    # an uninstallation keeps them (status 22) and what they lead to, and a partial
    # name that is a link is not written through.
    work=$(mktemp -d)
    trap 'cleanup; [ ! -L "$drive_c/chat.t-lnk" ] || rm "$drive_c/chat.t-lnk"; rm -rf "$work"' EXIT
    dir=$drive_c/chat.t-lnk
    rm -rf "$dir"  # links that an earlier run left, which only the host removes safely
    remove t-lnk
    mkdir "$work/elsewhere" && printf 'the user\r\n' >"$work/elsewhere/notes.txt" &&
        cp "$bin/sample_client.exe" "$work/elsewhere/chat.exe" &&
        printf '\r\n# chat.ini\r\n\r\n[icons]\r\n\r\n[settings]\r\n\r\n' >"$work/elsewhere/chat.ini" ||
        fail "cannot make the folder elsewhere"
    snapshot() { (cd "$work" && find . -type f -exec md5sum {} + | sort); }
    outside=$(snapshot)
    ln -s "$work/elsewhere" "$dir"
    start_setup /nick=t-lnk
    expect_exit 24
    expect_eq "$(snapshot)" "$outside" "the folder behind the link after the installation"
    [ -z "$(find "$drive_c/users" -name 'CHAT  t-lnk.lnk')" ] || fail "a shortcut was made"
    check_entry t-lnk none
    # Over a whole installation whose folder became a link: nothing is removed.
    rm "$dir"
    start_setup /nick=t-lnk
    expect_exit 0
    mv "$dir" "$work/moved" && ln -s "$work/elsewhere" "$dir" || fail "cannot replace the folder"
    start_setup /uninstall=t-lnk
    expect_exit 24
    expect_eq "$(snapshot | grep -v ' ./moved/')" "$outside" "the folder behind the link after the removal"
    probe links t-lnk >/dev/null || fail "a shortcut was removed"
    check_entry t-lnk
    rm "$dir" && mv "$work/moved" "$dir" || fail "cannot put the folder back"
    # Files that are links: a partial name is not written through, and the removal
    # keeps chat.ini and first, which lead outside, and removes the rest.
    ln -s "$work/elsewhere/notes.txt" "$dir/chat.exe.part"
    start_setup /nick=t-lnk
    expect_exit 8
    rm "$dir/chat.ini" "$dir/first"
    ln -s "$work/elsewhere/chat.ini" "$dir/chat.ini"
    ln -s "$work/elsewhere/notes.txt" "$dir/first"
    start_setup /uninstall=t-lnk
    expect_exit 22
    expect_eq "$(snapshot)" "$outside" "the files behind the links after the removal"
    expect_eq "$(ls -A "$dir" | tr '\n' ' ')" "chat.exe.part chat.ini first " "what stays in chat.t-lnk"
    [ -z "$(find "$drive_c/users" -name 'CHAT  t-lnk.lnk')" ] || fail "a shortcut stays"
    check_entry t-lnk none
    rm -rf "$dir"
    ;;
dpi)
    # At WINE_RUN_DPI dots per inch on a display of DPI_SCREEN pixels: the window takes
    # its 750 x 550 of the program's pixels at the scaled size, centred on the display in
    # the program's pixels, or, where that would not fit, the work area (the whole
    # display here). The dialog's texts are drawn in the font of the scaled height at
    # their scaled places, with the frames of the field and the button at theirs (setup_probe
    # looks for the dialog and its boxes at the display's density); a click on the
    # button at its scaled place installs, and the box of the outcome shows centred in
    # what the window shows.
    expect_eq "$(xdotool getdisplaygeometry | tr ' ' x)" "$DPI_SCREEN" "the display"
    read -r screen_w screen_h <<<"$(xdotool getdisplaygeometry)"
    left=$(scaled $((($(unscaled "$screen_w") - 750) / 2)))
    top=$(scaled $((($(unscaled "$screen_h") - 550) / 2)))
    width=$(scaled 750) height=$(scaled 550)
    if [ "$width" -gt "$screen_w" ] || [ "$height" -gt "$screen_h" ]; then
        left=0 top=0 width=$screen_w height=$screen_h
    fi
    nick=t-dpi$dpi
    remove "$nick"
    open_dialog
    window=$(probe window) || fail "$window"
    expect_eq "$(echo "$window" | cut -d' ' -f1-5)" "window $left $top $width $height" \
        "window place at $dpi DPI"
    # A screen reader finds the button where it is drawn, in the display's pixels.
    read -r _ _ _ _ _ _ cx cy _ _ <<<"$window"
    expect_eq "$(reader tree "$title" | grep '^3 push-button' | sed 's/.* at //')" \
        "$((cx + $(scaled 280))) $((cy + $(scaled 236))) $(($(scaled 440) - $(scaled 280))) $(($(scaled 268) - $(scaled 236)))" \
        "the button's place read at $dpi DPI"
    enter_nickname "$nick" click
    press_on_box Return success "$nick"
    expect_exit 0
    check_installed "$nick" "$language"
    remove "$nick"
    # Told that its display has DPI_OTHER dots per inch now (as Windows tells it when
    # the window moves to another display), the window draws the dialog at that
    # density, the text typed so far included.
    open_dialog
    xdotool type --delay 30 -- "$nick"
    seen=$(probe dialog "$nick") || fail "before the change: $seen"
    probe dpi-changed "$DPI_OTHER" >/dev/null || fail "the window took no WM_DPICHANGED"
    seen=$(probe "--dpi=$DPI_OTHER" dialog "$nick") || fail "at $DPI_OTHER DPI: $seen"
    xdotool key Escape
    expect_exit 0
    expect_eq "$(leftovers | grep -c "$nick")" 0 "what the cancelled dialog left"
    ;;
no-display)
    # Without a display for its window the program cannot start: a status that says
    # so, never 0, and nothing done.
    before=$(leftovers)
    remove t-nod
    env -u DISPLAY WINEPREFIX="$drive_prefix" WINEARCH=win32 WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
        timeout 60 wine "$bin/setup.exe" /nick=t-nod </dev/null >/dev/null 2>&1
    expect_eq "$?" 4 "the exit status without a display"
    expect_eq "$(leftovers)" "$before" "what the run without a display left"
    ;;
reader)
    # The dialog read from another process as a screen reader reads it: its objects in
    # focus order with their roles, names, states and places, in the language of
    # LC_ALL. In French also what it is told: typing (the field's value), a refusal box
    # raised as an alert with its text and button, the focus back in the field, and the
    # button's default action, which installs as Enter does, with the success box read.
    nick=t-rd$language
    remove "$nick"
    case $language in
    0) prompt="Choisissez un pseudo :" button=Continuez ;;
    1) prompt="Select a chat nick   :" button=Continue ;;
    2) prompt="Wählen Sie einen Namen:" button=Weiter ;;
    3) prompt="escogar un pseudo :" button=Continuar ;;
    esac
    open_dialog
    window=$(probe window) || fail "$window"
    read -r _ _ _ _ _ _ cx cy cw ch <<<"$window"
    at() { echo "at $((cx + $1)) $((cy + $2)) $3 $4"; }
    none='value=- state=read-only shortcut=- action=-'
    expected="client client name=\"$title\" value=- state=focusable,focused shortcut=- action=- at $cx $cy $cw $ch children=3
1 text name=\"$prompt\" $none $(at 120 100 240 24)
2 editable-text name=\"$prompt\" value=\"\" state=focusable,focused shortcut=- action=- $(at 360 100 160 28)
3 push-button name=\"$button\" value=- state=focusable,default shortcut=- action=\"Press\" $(at 280 236 160 32)"
    expect_eq "$(reader tree "$title")" "$expected" "what a screen reader reads of the dialog"
    if [ "$language" != 0 ]; then
        xdotool key Escape
        expect_exit 0
        echo "PASS: $case_name"
        exit 0
    fi
    rm -f reader.ready reader.stop reader.out
    reader events "$(z_path .)\\reader.ready" "$(z_path .)\\reader.stop" >reader.out &
    listener=$!
    wait_file reader.ready || fail "the reader does not listen"
    xdotool type --delay 30 'a.b'
    seen=$(probe dialog a.b) || fail "$seen"
    xdotool key Tab
    seen=$(probe box character) || fail "no refusal box: $seen"
    xdotool key Return
    seen=$(probe no-box) || fail "the box stayed: $seen"
    xdotool key BackSpace BackSpace BackSpace
    xdotool type --delay 30 "$nick"
    seen=$(probe dialog "$nick") || fail "$seen"
    answer=$(reader press "$title" 3) || fail "the default action: $answer"
    seen=$(probe box success "$nick") || fail "no success box after the default action: $seen"
    # What the listener heard is checked once it has ended; the events it was sent
    # before the box showed have reached it by then.
    touch reader.stop
    wait $listener
    heard=$(cat reader.out)
    rm -f reader.ready reader.stop reader.out
    expect_read "$heard" "the events heard" \
        "value 2 editable-text name=\"$prompt\" value=\"a.b\"" \
        'alert 0 client name="Erreur"' \
        "1 text name=\"Veuillez n'utiliser que des lettres et chiffres\"" \
        '2 text name="pour votre pseudo - merci"' \
        '3 push-button name="OK" value=- state=focusable,focused,default' \
        "focus 2 editable-text name=\"$prompt\" value=\"a.b\" state=focusable,focused" \
        "value 2 editable-text name=\"$prompt\" value=\"$nick\"" \
        'alert 0 client name="INFO"' \
        "text name=\"icône jaune 'CHAT $nick' qui se trouve dans vos programmes\""
    grep -q '^focus 3 push-button' <<<"$heard" || fail "no focus event for the button: $heard"
    xdotool key Return
    expect_exit 0
    check_installed "$nick" "$language"
    remove "$nick"
    ;;
gallery-reader)
    # Every kind of object as a screen reader reads it, in the gallery: fields named by
    # the text before them, check boxes with their state, buttons with their hotkeys,
    # the picture named by the text the program gave it, lists with their current line;
    # a check box's default action checks it and moves the focus to it.
    start_program "$bin/gallery.exe"
    wait_window "Win layer gallery" || fail "the gallery did not show"
    tree=$(reader tree "Win layer gallery")
    expect_read "$tree" "the gallery" \
        '3 editable-text name="Name:" value="" state=focusable,focused' \
        '5 editable-text name="Town:" value="" state=focusable shortcut=- action=-' \
        '6 check-box name="Remember the name" value=- state=focusable shortcut=- action="Check"' \
        '7 check-box name="Show the months" value=- state=focusable,checked shortcut=- action="Uncheck"' \
        '8 push-button name="Message box" value=- state=focusable,default shortcut="Alt+M" action="Press"' \
        '9 push-button name="Nested screen" value=- state=focusable shortcut="Alt+N" action="Press"' \
        '10 graphic name="Drag in the picture to draw." value=- state=read-only' \
        '13 list name="Fruit: type to search, Enter chooses" value="Apple" state=focusable'
    expect_eq "$(head -n 1 <<<"$tree" | sed 's/.* children=//')" 17 "the gallery's children"
    answer=$(reader press "Win layer gallery" 6) || fail "the default action: $answer"
    deadline=$(($(date +%s) + drive_bound))
    until reader tree "Win layer gallery" | grep -qF '6 check-box name="Remember the name" value=- state=focusable,focused,checked'; do
        [ "$(date +%s)" -le $deadline ] || fail "the check box was not checked by its default action"
        sleep 0.05
    done
    focus_setup || fail "cannot focus the gallery"
    xdotool key Escape
    expect_exit 0
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
