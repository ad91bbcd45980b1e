#!/bin/bash
# setup-screenshot-dpi.sh PREFIX BIN OUT.png
#
# Part of `make screenshots`: on the private display of with-display.sh, whose whole
# screen the picture shows, setup.exe from BIN in the Wine prefix PREFIX, in English,
# with a nickname typed, at the density the prefix was given (WINE_RUN_DPI, see
# wine-run.sh).
set -u
. "$(dirname "$(readlink -f "$0")")/setup-drive.sh"
drive_init "$1" "$2"
out=$3
drive_locale=en_US.UTF-8
trap end_setup EXIT

start_setup
wait_window 'Quelmora - Installation' || exit 1
focus_setup || exit 1
xdotool type --delay 30 demo
probe dialog demo >/dev/null || { echo "the dialog is not drawn at its density" >&2; exit 1; }
import -window root "$out"
xdotool key Escape
wait_setup_exit || exit 1
echo "${WINE_RUN_DPI:-96} DPI: $(realpath --relative-to=. "$out")"
