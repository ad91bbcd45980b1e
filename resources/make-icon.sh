#!/bin/bash
# Draws the program's icon (a blue speech bubble with three dots) at 16, 32 and 48
# pixels into icon.ico with ImageMagick. The result is committed; run this again only
# to change the icon.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for s in 16 32 48; do
    convert -size 32x32 xc:none \
        -fill '#1f5fbf' -stroke '#0f2f6f' -strokewidth 1 \
        -draw 'roundrectangle 2,3 29,21 7,7' \
        -draw 'polygon 7,19 6,29 15,20' \
        -stroke none -fill white \
        -draw 'circle 9,12 11,12' -draw 'circle 16,12 18,12' -draw 'circle 23,12 25,12' \
        -resize "${s}x${s}" "$tmp/icon$s.png"
done
convert "$tmp/icon16.png" "$tmp/icon32.png" "$tmp/icon48.png" icon.ico
