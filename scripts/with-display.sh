#!/bin/bash
# with-display.sh --prefix=DIR COMMAND [ARGS...]
#
# Runs COMMAND (typically ctest over the win32 tree) with one private Xvfb shared by all
# the Wine programs it starts, so parallel tests share the display and the prefix's
# wineserver instead of each starting its own. Afterwards it ends that wineserver and the
# Xvfb, by their ids. Any DISPLAY inherited from the caller is ignored: tests never put
# windows on a developer's screen. COMMAND's exit status is passed through.
set -u

case "${1:-}" in
--prefix=*) prefix=${1#--prefix=}; shift ;;
*) echo "usage: with-display.sh --prefix=DIR COMMAND [ARGS...]" >&2; exit 2 ;;
esac

here=$(dirname "$(readlink -f "$0")")
. "$here/xvfb.sh"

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
    wineserver -k 8>&- 2>/dev/null
    stop_xvfb
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start_xvfb || exit 125
flock -s 8
"$@" 8>&-
