#!/bin/bash
# setup-demo.sh PREFIX BIN OUT
#
# `make run` on a machine without a display, on the private display that
# with-display.sh provides: starts setup.exe from BIN in the Wine prefix PREFIX, types
# the nickname "demo", presses Enter, presses Enter again on the success message, then
# prints what was installed and where the two screenshots taken on the way (in OUT)
# are.
set -u
. "$(dirname "$(readlink -f "$0")")/setup-drive.sh"
drive_init "$1" "$2"
out=$3
nick=demo
mkdir -p "$out" || exit 1
trap end_setup EXIT

start_setup
# The title in any of the four languages.
wait_window_matching '^Quelmora - Instal' || exit 1
echo "setup.exe: its window showed ${setup_visible_after} s after the start"
focus_setup || exit 1
xdotool type --delay 30 "$nick"
probe settled >/dev/null
import -window "$setup_window" "$out/dialog.png"
xdotool key Return
answer=$(probe box success "$nick") || { echo "no success message: $answer" >&2; exit 1; }
import -window "$setup_window" "$out/success.png"
xdotool key Return
wait_setup_exit || exit 1
echo "setup.exe: typed \"$nick\", pressed Enter, then Enter on the success message;" \
    "exit status $setup_status"
[ "$setup_status" = 0 ] || exit 1

echo
echo "Installed (in the Wine prefix $(realpath --relative-to=. "$drive_prefix")):"
for f in "$drive_c/chat.$nick"/*; do
    printf '  %-24s %9d bytes\n' "$(windows_path "$f")" "$(stat -c %s "$f")"
done
echo "Shortcuts:"
probe links "$nick" | while IFS=$'\t' read -r folder link target workdir; do
    printf '  %-8s %s\n           -> %s (working directory %s)\n' "$folder" "$link" "$target" "$workdir"
done
echo "Screenshots:"
echo "  $(realpath --relative-to=. "$out/dialog.png")   the dialog with the nickname typed"
echo "  $(realpath --relative-to=. "$out/success.png")  the success message"
