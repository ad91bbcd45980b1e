#!/bin/bash
# gallery.sh PREFIX BIN OUT
#
# `make gallery`. With DISPLAY set, runs BIN/gallery.exe in the Wine prefix PREFIX on that
# display until the user closes it. Without one, runs it on a private display twice, as
# it starts and with its nested screen open, takes a screenshot of each
# (OUT/gallery.png, OUT/gallery-nested.png) and closes it with Escape. Before the first
# screenshot it acts as a user: types a name, ticks a box, marks two months, draws a
# stroke and chooses a fruit.
set -u
prefix=$1 bin=$2 out=$3
here=$(dirname "$(readlink -f "$0")")

if [ -z "${GALLERY_ON_PRIVATE_DISPLAY:-}" ]; then
    if [ -n "${DISPLAY:-}" ]; then
        exec "$here/wine-run.sh" --prefix="$prefix" "$bin/gallery.exe"
    fi
    # Again, on a display of its own that with-display.sh starts and ends.
    GALLERY_ON_PRIVATE_DISPLAY=1 exec "$here/with-display.sh" --prefix="$prefix" "$0" "$@"
fi

mkdir -p "$out" || exit 1
title='^Win layer gallery$'
gallery_pid=

# Ends a gallery still running (by the id of the wine-run.sh that started it).
cleanup() {
    if [ -n "$gallery_pid" ] && kill -0 "$gallery_pid" 2>/dev/null; then
        WINEPREFIX=$(readlink -f "$prefix") wineserver -k 2>/dev/null
        wait "$gallery_pid" 2>/dev/null
    fi
}
trap cleanup EXIT

# The window's picture, once two looks 300 ms apart agree (at most 10 s).
settled_shot() {
    local window=$1 file=$2 previous= current tries=0
    while [ $tries -lt 33 ]; do
        import -window "$window" "$file" 2>/dev/null || return 1
        current=$(md5sum <"$file")
        [ "$current" = "$previous" ] && return 0
        previous=$current
        tries=$((tries + 1))
        sleep 0.3
    done
    return 1
}

# Client coordinates of the window: with no window manager, Wine draws the frame and
# the caption itself, and the client area starts 4, 23 inside the X window.
at() {
    xdotool mousemove --window "$1" $(($2 + 4)) $(($3 + 23))
}

# A click as a person makes it: the layer looks at the buttons, it does not queue them.
click_at() {
    at "$@"
    xdotool mousedown 1
    sleep 0.15
    xdotool mouseup 1
}

play() {
    local window=$1 x
    xdotool type --delay 30 Ada
    click_at "$window" 37 142                   # Remember the name
    click_at "$window" 430 297                  # March
    click_at "$window" 430 341                  # May
    at "$window" 60 340
    xdotool mousedown 1
    for x in $(seq 60 10 220); do
        at "$window" "$x" $((340 + (x - 60) / 6))
        sleep 0.03
    done
    xdotool mouseup 1
    click_at "$window" 430 119                  # Cherry
}

shoot() {
    local file=$1 escapes=$2 actions=$3 window
    shift 3
    "$here/wine-run.sh" --prefix="$prefix" "$bin/gallery.exe" "$@" &
    gallery_pid=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --name "$title" | head -1)
    [ -n "$window" ] || { echo "gallery: no window" >&2; return 1; }
    xdotool windowfocus --sync "$window"
    $actions "$window"
    settled_shot "$window" "$file" || { echo "gallery: the window did not settle" >&2; return 1; }
    # Escape closes the nested screen, then the gallery; keys wait in the queue.
    xdotool key $(yes Escape | head -n "$escapes")
    timeout 10 tail --pid="$gallery_pid" -f /dev/null || { echo "gallery: did not end" >&2; return 1; }
    wait "$gallery_pid"
    gallery_pid=
    echo "gallery: $file"
}

shoot "$out/gallery.png" 1 play || exit 1
shoot "$out/gallery-nested.png" 2 true nested || exit 1
