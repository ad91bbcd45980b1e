# Sourced: drives setup.exe under Wine with xdotool on the current DISPLAY, for the
# end-to-end tests, the headless `make run` and `make screenshots`.
#
#   drive_init PREFIX BIN   the Wine prefix, and the folder holding setup.exe and
#                           setup_probe.exe (the test helper that looks at the window
#                           from the Windows side; see tests/setup/setup_probe.cpp)
#   drive_locale=LOCALE     the LC_ALL of the Windows programs, from which Wine takes
#                           the user's language (empty: this shell's)
#   drive_setup=NAME        the setup program in BIN that start_setup starts
#                           (default setup.exe), or the path of one elsewhere
#   drive_file_limit=KIB    start_setup gives setup.exe a full disk: its writes fail
#                           past KIB KiB per file, 0 failing every write (empty: none)
# Then start_setup (or start_program), wait_window, focus_setup, probe,
# wait_setup_exit and end_setup
# (keys and clicks go to xdotool directly); each reports a failure on stderr and
# returns non-zero. Every wait is bounded by drive_bound seconds.

drive_scripts=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
drive_bound=30

drive_init() {
    drive_prefix=$(readlink -f "$1")
    drive_bin=$(readlink -f "$2")
    drive_c=$drive_prefix/drive_c
    drive_locale=
    drive_setup=setup.exe
    drive_file_limit=
    setup_pid=
    setup_window=
    setup_status=
}

drive_fail() {
    echo "drive: $*" >&2
    return 1
}

now() { date +%s.%N; }

# Seconds from the time $1 (a value of now) until now, to the millisecond.
seconds_since() { awk -v from="$1" -v to="$(now)" 'BEGIN { printf "%.3f", to - from }'; }

# Whether the number $1 is below the number $2.
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

# Wine's locales need not exist for the C library (Wine reads LC_ALL by itself), so the
# wrapper's shell warns about them; that warning is dropped.
wine_run() {
    env ${drive_locale:+LC_ALL="$drive_locale"} \
        "$drive_scripts/wine-run.sh" --prefix="$drive_prefix" "$@" \
        2> >(grep -v 'setlocale: LC_ALL: cannot change locale' >&2)
}

# The probe's answer with plain line ends; its exit status is the probe's.
probe() {
    local out status
    out=$(wine_run "$drive_bin/setup_probe.exe" "$@" </dev/null)
    status=$?
    [ -z "$out" ] || printf '%s\n' "${out//$'\r'/}"
    return $status
}

# The setup program's path: drive_setup in BIN, or drive_setup itself when it is a path.
setup_program() {
    case $drive_setup in
    */*) printf '%s' "$drive_setup" ;;
    *) printf '%s' "$drive_bin/$drive_setup" ;;
    esac
}

# Starts the setup program with the given arguments in the background; setup_pid is
# the wrapper's process, whose exit status is the program's.
start_setup() {
    start_program "$(setup_program)" "$@"
}

# The same for another copy of the program ($1, a Unix or a Windows path), such as the
# uninstaller of an installation.
start_program() {
    setup_status=
    setup_window=
    setup_started=$(now)
    if [ -n "$drive_file_limit" ]; then
        start_limited "$@"
    else
        wine_run "$@" </dev/null >/dev/null 2>&1 &
        setup_pid=$!
    fi
}

# The file-size limit applies to the processes started under it, so the prefix's
# wineserver, which creates and sizes files, must already run outside it (the probe
# call starts it; it lingers for the wrapper's WINE_RUN_PERSIST seconds). The signal
# that the limit raises is ignored, so a write past it fails as on a full disk
# instead of killing the program; the output goes to /dev/null, not to a file.
start_limited() {
    probe window >/dev/null
    (
        trap '' XFSZ
        ulimit -f "$drive_file_limit" || exit 125
        exec env ${drive_locale:+LC_ALL="$drive_locale"} \
            "$drive_scripts/wine-run.sh" --prefix="$drive_prefix" "$@"
    ) </dev/null >/dev/null 2>&1 &
    setup_pid=$!
}

# Waits until a visible window with exactly the title $1 exists; setup_window is its X
# id and setup_visible_after the seconds since start_setup.
wait_window() {
    wait_window_matching "^$(printf '%s' "$1" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$"
}

# The same for a title that matches the regular expression $1.
wait_window_matching() {
    local deadline=$(($(date +%s) + drive_bound))
    while [ "$(date +%s)" -le $deadline ]; do
        setup_window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        if [ -n "$setup_window" ]; then
            setup_visible_after=$(seconds_since "$setup_started")
            return 0
        fi
        if [ -n "$setup_pid" ] && ! kill -0 "$setup_pid" 2>/dev/null; then
            wait "$setup_pid"
            drive_fail "setup.exe ended (status $?) before its window showed"
            setup_pid=
            return 1
        fi
        sleep 0.02
    done
    drive_fail "no window titled like $1 within ${drive_bound}s"
}

# Gives the setup window the keyboard (there is no window manager to do it).
focus_setup() {
    xdotool windowfocus --sync "$setup_window" || drive_fail "cannot focus the setup window"
}

# Waits for setup.exe to end; setup_status is its exit status. Fails after $1 seconds
# (default drive_bound) with the program still running.
wait_setup_exit() {
    local bound=${1:-$drive_bound}
    local started
    started=$(now)
    while kill -0 "$setup_pid" 2>/dev/null; do
        if ! below "$(seconds_since "$started")" "$bound"; then
            drive_fail "setup.exe still runs after ${bound}s"
            return 1
        fi
        sleep 0.02
    done
    wait "$setup_pid"
    setup_status=$?
    setup_pid=
}

# For cleanup paths: asks a setup window that is still there to close, as its close
# box would, and reaps the program.
end_setup() {
    [ -n "$setup_pid" ] || return 0
    if kill -0 "$setup_pid" 2>/dev/null; then
        probe close >/dev/null
        wait_setup_exit 10 || return 1
    else
        wait "$setup_pid"
        setup_pid=
    fi
}

# Windows paths: of a file of the prefix's drive C, and of any file through drive Z:,
# which Wine maps to the root of the file system.
windows_path() { printf 'C:%s' "${1#"$drive_c"}" | tr / '\\'; }
z_path() { printf 'Z:%s' "$(readlink -f "$1")" | tr / '\\'; }
