#!/bin/bash
# startup.sh PREFIX BIN WORK
#
# The setup program's size and start-up under Wine, as bench: lines. Size: the stub
# (BIN/setup-stub.exe) against the peer installer's own bare stub of the same kind (the
# 32-bit ANSI zlib stub, not solid, from Debian's nsis package: what makensis puts in a
# program by default), and against the peer's program doing the same job without a
# client (bench/peer_setup.nsi, built in WORK). Start-up: the time from starting
# BIN/setup.exe until its window is visible, against BIN/bare_window.exe, a window
# program with nothing else, and against the peer's program carrying the same client
# (the sample client) built to show its window; the median of RUNS (default 9) starts
# of each, taken in turns. Run on a display of its own (with-display.sh); every wait is
# bounded. Other work on the machine makes the times noisy.
set -u
prefix=$1 bin=$(readlink -f "$2") work=$3 runs=${RUNS:-9}
here=$(dirname "$(readlink -f "$0")")
. "$here/../scripts/setup-drive.sh"
drive_init "$prefix" "$bin"
drive_locale=en_US.UTF-8
mkdir -p "$work" || exit 1
work=$(readlink -f "$work")

fail() {
    echo "startup.sh: $*" >&2
    exit 1
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The peer's programs: doing the job without a client, and showing its window with the
# sample client.
makensis -V1 -DOUTFILE="$work/peer-none.exe" "$here/peer_setup.nsi" ||
    fail "makensis failed on $here/peer_setup.nsi"
makensis -V1 -DWINDOW -DOUTFILE="$work/peer-window.exe" -DCLIENT="$bin/sample_client.exe" \
    "$here/peer_setup.nsi" || fail "makensis failed on $here/peer_setup.nsi (window)"

peer_stub=/usr/share/nsis/Stubs/zlib-x86-ansi
ours=$(stat -c %s "$bin/setup-stub.exe")
if [ -f "$peer_stub" ]; then
    peer=$(stat -c %s "$peer_stub")
    echo "bench: win32/stub-size-vs-nsis ours=$ours bytes peer=$peer bytes ratio=$(ratio "$ours" "$peer")"
else
    echo "bench: win32/stub-size ours=$ours bytes (no peer stub at $peer_stub)"
fi
peer=$(stat -c %s "$work/peer-none.exe")
echo "bench: win32/stub-size-vs-nsis-job ours=$ours bytes peer=$peer bytes ratio=$(ratio "$ours" "$peer")"

# Windows appearing on the display, as xev reports them: each top-level window that is
# mapped (made visible) gives a MapNotify line, and the next line holds its X id. xev
# writes each event as it comes, so the time is taken when the line is read rather than
# by polling the window list (a search with xdotool takes 5 to 20 ms here).
coproc XEV { exec xev -root -event substructure 2>/dev/null; }
trap 'kill "$XEV_PID" 2>/dev/null' EXIT

# One start of $1 until a window titled like $2 is visible; visible_ms is the time in
# milliseconds. The program is then closed (setup.exe) or ends by itself (the others).
visible_ms() {
    local line window started seen=
    # Events of earlier programs are dropped.
    while read -r -t 0.05 line <&"${XEV[0]}"; do :; done
    drive_setup=$1
    started=$EPOCHREALTIME
    start_setup
    while [ -z "$seen" ] && read -r -t "$drive_bound" line <&"${XEV[0]}"; do
        case $line in
        MapNotify*)
            local stamp=$EPOCHREALTIME
            read -r -t "$drive_bound" line <&"${XEV[0]}" || break
            window=${line#*window } window=${window%%,*}
            if xdotool getwindowname "$window" 2>/dev/null | grep -Eq "$2"; then
                seen=$stamp
            fi
            ;;
        esac
    done
    [ -n "$seen" ] || { end_setup; fail "no window titled like $2 from $1 within ${drive_bound}s"; }
    visible_ms=$(awk -v s="$started" -v e="$seen" 'BEGIN { printf "%.1f", (e - s) * 1000 }')
    if [ "$1" = "$bin/setup.exe" ]; then
        end_setup >/dev/null || fail "$1 did not close"
    else
        wait_setup_exit >/dev/null || fail "$1 did not end"
    fi
}

# The prefix is set up (once, by wine-run.sh) on the first program run in it: the stub
# with /nick=, which does nothing and ends with status 1, so that no window wait below
# includes it.
wine_run "$bin/setup-stub.exe" /nick=warm </dev/null >/dev/null 2>&1
[ $? -eq 1 ] || fail "setup-stub.exe /nick=warm did not end with status 1 in $prefix"

# A first start of each warms the prefix and the file cache.
programs=("$bin/setup.exe" "$bin/bare_window.exe" "$work/peer-window.exe")
titles=('^Quelmora' '^bare window$' '^peer setup')
for p in 0 1 2; do
    visible_ms "${programs[p]}" "${titles[p]}"
done
setup_times=() bare_times=() peer_times=()
for ((i = 0; i < runs; i++)); do
    visible_ms "${programs[0]}" "${titles[0]}"
    setup_times+=("$visible_ms")
    visible_ms "${programs[1]}" "${titles[1]}"
    bare_times+=("$visible_ms")
    visible_ms "${programs[2]}" "${titles[2]}"
    peer_times+=("$visible_ms")
done
ours=$(printf '%s\n' "${setup_times[@]}" | median)
bare=$(printf '%s\n' "${bare_times[@]}" | median)
peer=$(printf '%s\n' "${peer_times[@]}" | median)
echo "bench: win32/window-visible-vs-bare ours=$ours ms peer=$bare ms ratio=$(ratio "$ours" "$bare")"
echo "bench: win32/window-visible-vs-nsis ours=$ours ms peer=$peer ms ratio=$(ratio "$ours" "$peer")"
