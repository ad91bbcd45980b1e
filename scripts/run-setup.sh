#!/bin/bash
# make run: setup.exe under Wine on the user's display. Without a display, a
# demonstration on a private one (setup-demo.sh): a demo nickname is typed, and what
# was installed and the screenshots' places are printed.
set -u
cd "$(dirname "$0")/.."
prefix=build/win32/wineprefix
bin=build/win32/bin
if [ -n "${DISPLAY:-}" ]; then
    exec scripts/wine-run.sh --prefix="$prefix" "$bin/setup.exe"
fi
echo "No display: setup.exe runs on a private one, and a demo nickname is typed into it."
exec scripts/with-display.sh --prefix="$PWD/$prefix" scripts/setup-demo.sh "$prefix" "$bin" build/run
