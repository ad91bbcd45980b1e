#!/bin/bash
# setup-screenshots.sh PREFIX BIN DOCS
#
# `make screenshots`, on the private display of with-display.sh: for each language,
# setup.exe from BIN in the Wine prefix PREFIX with LC_ALL set to it, a screenshot of the
# dialog with a nickname typed (DOCS/setup-LANG.png) and one of the success message
# (DOCS/success-LANG.png).
set -u
. "$(dirname "$(readlink -f "$0")")/setup-drive.sh"
drive_init "$1" "$2"
docs=$3
nick=demo
mkdir -p "$docs" || exit 1
trap end_setup EXIT

for locale in fr_FR en_US de_DE es_ES; do
    drive_locale=$locale.UTF-8
    lang=${locale%_*}
    start_setup
    wait_window_matching '^Quelmora - Instal' || exit 1
    focus_setup || exit 1
    xdotool type --delay 30 "$nick"
    probe settled >/dev/null
    import -window "$setup_window" "$docs/setup-$lang.png"
    xdotool key Return
    answer=$(probe box success "$nick") || { echo "$locale: no success message: $answer" >&2; exit 1; }
    import -window "$setup_window" "$docs/success-$lang.png"
    xdotool key Return
    wait_setup_exit || exit 1
    echo "$locale: $(realpath --relative-to=. "$docs/setup-$lang.png")," \
        "$(realpath --relative-to=. "$docs/success-$lang.png")"
done
