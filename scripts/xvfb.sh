# Sourced by wine-run.sh and with-display.sh: a private headless X server.

# start_xvfb: starts Xvfb on the first free display number, waits until it accepts
# clients, exports DISPLAY and sets xvfb_pid. -displayfd makes Xvfb write the number
# it chose once it is ready, so there is no polling and no guessed number. The screen
# is xvfb_screen pixels (WIDTHxHEIGHT), 1024x768 unless set.
start_xvfb() {
    local fifo dnum=
    fifo=$(mktemp -u "${TMPDIR:-/tmp}/xvfb-fd.XXXXXX") && mkfifo -m 600 "$fifo" || return 1
    # Lock descriptors 8 and 9 are closed so the server never holds a prefix lock.
    Xvfb -displayfd 3 -screen 0 "${xvfb_screen:-1024x768}x24" -nolisten tcp \
        3>"$fifo" </dev/null >/dev/null 2>&1 8>&- 9>&- &
    xvfb_pid=$!
    # EOF (empty read) if Xvfb exits before it is ready.
    read -r dnum <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$dnum" ]; then
        echo "xvfb: Xvfb did not start" >&2
        stop_xvfb
        return 1
    fi
    export DISPLAY=":$dnum"
}

# stop_xvfb: ends the server start_xvfb started (by its pid) and reaps it.
stop_xvfb() {
    [ -n "${xvfb_pid:-}" ] || return 0
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
}
