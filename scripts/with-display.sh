#!/bin/bash
# with-display.sh --prefix=DIR [--slots=N] [--screen=WIDTHxHEIGHT] COMMAND [ARGS...]
#
# Runs COMMAND (typically ctest over the win32 tree) with one private Xvfb shared by all
# the Wine programs it starts, so parallel tests share the display and the prefix's
# wineserver instead of each starting its own. Afterwards it ends that wineserver and the
# Xvfb, by their ids. Any DISPLAY inherited from the caller is ignored: tests never put
# windows on a developer's screen. The display is 1024x768 pixels unless --screen says
# otherwise. COMMAND's exit status is passed through.
#
# --slots=N also starts N slots, each a display of its own with the prefix DIR-slotK, for
# the tests that need a display and a prefix to themselves; ctest hands them out (see
# slots.sh). Without it COMMAND sees no slots, not even those of a run it is part of.
set -u

usage() {
    echo "usage: with-display.sh --prefix=DIR [--slots=N] [--screen=WIDTHxHEIGHT] COMMAND [ARGS...]" >&2
    exit 2
}
case "${1:-}" in
--prefix=*) prefix=${1#--prefix=}; shift ;;
*) usage ;;
esac
slots=0
case "${1:-}" in
--slots=*) slots=${1#--slots=}; shift ;;
esac
xvfb_screen=1024x768
case "${1:-}" in
--screen=*) xvfb_screen=${1#--screen=}; shift ;;
esac
[[ $slots =~ ^[0-9]+$ ]] && [[ $xvfb_screen =~ ^[0-9]+x[0-9]+$ ]] && [ $# -gt 0 ] || usage

here=$(dirname "$(readlink -f "$0")")
. "$here/xvfb.sh"
. "$here/slots.sh"
unset WINE_SLOTS_OF WINE_SLOTS_FILE "${!WINE_SLOT_DISPLAY_@}"

mkdir -p "$prefix" || exit 125
prefix=$(readlink -f "$prefix")
export WINEPREFIX=$prefix WINEARCH=win32

# The prefix's run lock (see wine-run.sh): held exclusively while a stale wineserver,
# possibly bound to another display, is ended; then shared for the duration, which lets
# the runs under COMMAND in and keeps single private runs out.
exec 8>"$prefix.run.lock" || exit 125
flock -x 8
wineserver -k 8>&- 2>/dev/null

xvfb_pid=
finish() {
    unlocked wineserver -k 8>&- 2>/dev/null
    stop_slots
    stop_xvfb
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start_xvfb || exit 125
shared_display=$DISPLAY
if [ "$slots" -gt 0 ]; then
    start_slots "$prefix" "$slots" || { echo "with-display: cannot start the slots" >&2; exit 125; }
    export DISPLAY=$shared_display
fi
flock -s 8
# With slots, every prefix of the run is set up (on first use, see wine-run.sh) and its
# wineserver started on its display before COMMAND, all at once: a test that came first
# to a fresh slot would otherwise spend its own time bounds waiting for the set-up. Any
# Windows program does it; cmd.exe /c exit does nothing else.
set_ups=()
set_up() {
    DISPLAY=$2 unlocked "$here/wine-run.sh" --prefix="$1" cmd.exe /c exit 0 \
        </dev/null >/dev/null 8>&- &
    set_ups+=($!)
}
if [ "$slots" -gt 0 ]; then
    set_up "$prefix" "$shared_display"
    for ((slot = 1; slot <= slots; slot++)); do
        slot_display=WINE_SLOT_DISPLAY_$slot
        set_up "${slot_prefixes[slot - 1]}" "${!slot_display}"
    done
fi
for pid in "${set_ups[@]}"; do
    wait "$pid" || { echo "with-display: a prefix of the run cannot be set up" >&2; exit 125; }
done
unlocked "$@" 8>&-
