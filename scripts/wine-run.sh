#!/bin/bash
# wine-run.sh [--prefix=DIR] PROGRAM.exe [ARGS...]
#
# Runs a 32-bit Windows program under Wine in a prefix of its own. CMake uses it as
# CMAKE_CROSSCOMPILING_EMULATOR, so ctest and gtest discovery run target exes through it.
#
#   --prefix=DIR  the Wine prefix (the toolchain passes <build tree>/wineprefix);
#                 default $WINEPREFIX, else ./wineprefix. Set up on first use.
#   DISPLAY set   used as is. Runs share the prefix, its wineserver and the display, and
#                 may run in parallel (this is how `make test` runs, see with-display.sh).
#   DISPLAY empty a private Xvfb is started for this run alone; the run then waits for
#                 the prefix to be free and stops its wineserver and the Xvfb at the end.
#   a test's slot when ctest gave the running test a slot of the run (see slots.sh), its
#                 display and, in place of the run's shared prefix, its prefix.
#   WINE_RUN_PERSIST  seconds the wineserver lingers after the last program (default 30).
#   WINE_RUN_DPI      the display density (dots per inch) that the prefix's programs see,
#                 for the tests of scaling; kept in the prefix until another is asked
#                 for. Changing it ends the prefix's wineserver: give such runs a prefix
#                 of their own, where no other program runs at that moment.
#
# The program's exit status is passed through. Its output is Windows text: lines end in
# CRLF, which callers comparing output must allow for.
set -u

prefix=${WINEPREFIX:-$PWD/wineprefix}
case "${1:-}" in
--prefix=*) prefix=${1#--prefix=}; shift ;;
esac
if [ $# -eq 0 ]; then
    echo "usage: wine-run.sh [--prefix=DIR] PROGRAM.exe [ARGS...]" >&2
    exit 2
fi

here=$(dirname "$(readlink -f "$0")")
. "$here/xvfb.sh"
. "$here/slots.sh"

enter_slot "$prefix"
prefix=$slot_prefix
mkdir -p "$prefix" || exit 125
prefix=$(readlink -f "$prefix")
# Always exported: without it Wine would create and use ~/.wine.
export WINEPREFIX=$prefix WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
# mscoree,mshtml= : no offer to download Mono or Gecko (a dialog nobody can answer)
# winemenubuilder.exe=d : no .desktop files or menu entries written into $HOME
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}

# Two locks beside the prefix. run (fd 8): shared by runs on a common display, exclusive
# for a run with its own display, since that one ends the wineserver when done.
# setup (fd 9): first-time preparation of the prefix, one run at a time.
# Every Wine process gets both closed (8>&- 9>&-) so no lingering one holds a lock.
exec 8>"$prefix.run.lock" 9>"$prefix.setup.lock" || exit 125

xvfb_pid=
capture=
cleanup() {
    if [ -n "$capture" ]; then
        cat "$capture/out"
        cat "$capture/err" >&2
        rm -rf "$capture"
    fi
    if [ -n "$xvfb_pid" ]; then
        wineserver -k 8>&- 9>&- 2>/dev/null
        stop_xvfb
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ -z "${DISPLAY:-}" ]; then
    flock -x 8
    # A wineserver left by a run on another display would put our windows there.
    wineserver -k 8>&- 9>&- 2>/dev/null
    start_xvfb || exit 125
else
    flock -s 8
fi

# Bump when the preparation below changes: existing prefixes then get it again.
setup_version=3
flock -x 9
if [ "$(cat "$prefix/.prefix-ready" 2>/dev/null)" != "$setup_version" ]; then
    log=$prefix.setup.log
    echo "wine-run: setting up the Wine prefix $prefix (once per build tree)" >&2
    if [ ! -f "$prefix/system.reg" ]; then
        wineboot -i </dev/null >"$log" 2>&1 8>&- 9>&- ||
            { echo "wine-run: wineboot failed, see $log" >&2; exit 125; }
    fi
    # wineboot links Desktop, Documents, ... to $HOME. Make them real folders so files
    # a program puts there (shortcuts, say) stay inside the prefix.
    for d in "$prefix"/drive_c/users/*/*; do
        if [ -L "$d" ]; then rm -f "$d" && mkdir -p "$d"; fi
    done
    # A second drive, D:, a folder inside the prefix, for tests of an installation
    # whose Windows directory is on another drive than C:.
    mkdir -p "$prefix/drive_d" && ln -sfn ../drive_d "$prefix/dosdevices/d:"
    # Debian's Wine does not look in /usr/share/wine/fonts (Tahoma, MS Sans Serif,
    # Marlett...); it does load fonts from C:\windows\Fonts.
    cp -n /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/" 2>>"$log"
    # No window manager on Xvfb: without Managed=N every hide or destroy of a top-level
    # window waits 2 s for a window manager that never answers.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
        </dev/null >>"$log" 2>&1 8>&- 9>&-
    # A program that crashes gets a backtrace on stderr and ends, instead of a crash
    # dialog that nobody will close.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        </dev/null >>"$log" 2>&1 8>&- 9>&-
    # End this session: the registry is written out, and the next server starts clean.
    wineserver -k 8>&- 9>&- 2>/dev/null
    wineserver -w 8>&- 9>&- 2>/dev/null
    echo "$setup_version" >"$prefix/.prefix-ready"
fi
# Wine takes the density from LogPixels when its server starts: the value is set, the
# server ended (which writes the registry out) and the next program starts a new one.
dpi=${WINE_RUN_DPI:-}
if [ -n "$dpi" ] && [ "$(cat "$prefix/.prefix-dpi" 2>/dev/null)" != "$dpi" ]; then
    [[ $dpi =~ ^[1-9][0-9]{1,3}$ ]] ||
        { echo "wine-run: WINE_RUN_DPI=$dpi is no density" >&2; exit 2; }
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
        </dev/null >>"$prefix.setup.log" 2>&1 8>&- 9>&-
    wineserver -k 8>&- 9>&- 2>/dev/null
    wineserver -w 8>&- 9>&- 2>/dev/null
    echo "$dpi" >"$prefix/.prefix-dpi"
fi
# Start the wineserver and Wine's own services (services.exe, explorer.exe /desktop...)
# with no link to our stdout/stderr. Started by the program under test they would inherit
# its output pipes, and ctest would wait for them to exit (1 s to 30 s per test). No other
# descriptor of ours either: a caller's pipe can come in on any number (bash leaves the
# descriptor of a process substitution, `2> >(filter)`, open in the command), and would
# be held as long as the server lingers.
detached() {
    (
        for fd in /proc/self/fd/*; do
            fd=${fd##*/}
            [ "$fd" -le 2 ] || exec {fd}>&-
        done
        exec "$@"
    ) </dev/null >/dev/null 2>&1
}
if detached wineserver -p"${WINE_RUN_PERSIST:-30}"; then
    detached wine rundll32.exe user32.dll,GetDesktopWindow
fi
flock -u 9

if [ -t 1 ]; then
    # Interactive: plain output.
    wine "$@" 8>&- 9>&-
    exit
fi
# Output to a pipe (ctest, CMake): collect it in files and copy it out once the program
# has exited, so that no Wine helper that outlives the program holds the pipe open.
capture=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 125
wine "$@" >"$capture/out" 2>"$capture/err" 8>&- 9>&-
exit
