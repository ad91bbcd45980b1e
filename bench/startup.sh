#!/bin/bash
# startup.sh PREFIX BIN
#
# The setup program's size and start-up under Wine, as bench: lines. Size: the stub
# (BIN/setup-stub.exe) against the peer installer's own bare stub of the same kind (a
# 32-bit zlib stub, from Debian's nsis package). Start-up: the time from starting
# BIN/setup.exe until its window is visible, against BIN/bare_window.exe, a window
# program with nothing else; the median of RUNS (default 9) starts of each, taken in
# turns. Run on a display of its own (with-display.sh); every wait is bounded.
set -u
prefix=$1 bin=$2 runs=${RUNS:-9}
here=$(dirname "$(readlink -f "$0")")
. "$here/../scripts/setup-drive.sh"
drive_init "$prefix" "$bin"
drive_locale=en_US.UTF-8

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

peer_stub=/usr/share/nsis/Stubs/zlib_solid-x86-ansi
ours=$(stat -c %s "$bin/setup-stub.exe")
if [ -f "$peer_stub" ]; then
    peer=$(stat -c %s "$peer_stub")
    echo "bench: win32/stub-size-vs-nsis ours=$ours bytes peer=$peer bytes ratio=$(ratio "$ours" "$peer")"
else
    echo "bench: win32/stub-size ours=$ours bytes (no peer stub at $peer_stub)"
fi

# One start of $1 until a window titled like $2 is visible, in milliseconds; the program
# is then closed (setup.exe) or ends by itself (the bare program).
visible_ms() {
    drive_setup=$1
    start_setup
    wait_window_matching "$2" || return 1
    awk -v s="$setup_visible_after" 'BEGIN { printf "%d\n", s * 1000 }'
    if [ "$drive_setup" = "$bin/setup.exe" ]; then
        end_setup >/dev/null || return 1
    else
        wait_setup_exit >/dev/null || return 1
    fi
}

# A first start of each warms the prefix and the file cache.
visible_ms "$bin/setup.exe" '^Quelmora' >/dev/null || exit 1
visible_ms "$bin/bare_window.exe" '^bare window$' >/dev/null || exit 1
setup_times=() bare_times=()
for ((i = 0; i < runs; i++)); do
    setup_times+=("$(visible_ms "$bin/setup.exe" '^Quelmora')") || exit 1
    bare_times+=("$(visible_ms "$bin/bare_window.exe" '^bare window$')") || exit 1
done
ours=$(printf '%s\n' "${setup_times[@]}" | median)
peer=$(printf '%s\n' "${bare_times[@]}" | median)
echo "bench: win32/window-visible-vs-bare ours=$ours ms peer=$peer ms ratio=$(ratio "$ours" "$peer")"
