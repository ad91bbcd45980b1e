#!/bin/bash
# Draws the program's icon (a blue speech bubble with three dots) at 16, 32 and 48
# pixels with ImageMagick and puts the three into icon.ico as PNG images (which
# Windows reads from Vista on), a quarter of the size of the same pictures as bitmaps.
# The result is committed; run this again only to change the icon.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sizes=(16 32 48)
for s in "${sizes[@]}"; do
    convert -size 32x32 xc:none \
        -fill '#1f5fbf' -stroke '#0f2f6f' -strokewidth 1 \
        -draw 'roundrectangle 2,3 29,21 7,7' \
        -draw 'polygon 7,19 6,29 15,20' \
        -stroke none -fill white \
        -draw 'circle 9,12 11,12' -draw 'circle 16,12 18,12' -draw 'circle 23,12 25,12' \
        -resize "${s}x${s}" -strip -define png:compression-level=9 "PNG32:$tmp/icon$s.png"
done
# The icon file: a 6-byte header (0, type 1, count), one 16-byte entry per image
# (width, height, colours 0, reserved, planes 1, 32 bits, length, offset), the images.
python3 - "$tmp" "${sizes[@]}" >icon.ico <<'PY'
import struct, sys
folder, sizes = sys.argv[1], [int(s) for s in sys.argv[2:]]
images = [open(f"{folder}/icon{s}.png", "rb").read() for s in sizes]
out = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
for s, data in zip(sizes, images):
    out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
sys.stdout.buffer.write(out + b"".join(images))
PY
