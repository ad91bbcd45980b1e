#!/bin/bash
# reproducible.sh SOURCE HOST_TOOLS WORK
#
# The release made from the same sources in two different folders, one build after the
# other, under another umask, time zone and locale, is the same bytes: setup.exe,
# setup-stub.exe and SHA256SUMS. Each copy builds only the two programs (with the host
# tools of this build, HOST_TOOLS) in a folder under WORK. The programs carry no time
# stamp, and their checksum is the one an independent reader computes; `pack --setup`
# on the stub with the client gives setup.exe itself.
set -u
src=$1 tools=$2 work=$3

fail() {
    echo "FAIL: $*"
    exit 1
}

# Copies the sources into $1/src, builds the programs in $1/out and the release in
# $1/dist, with umask $2, TZ $3 and LC_ALL $4.
release() {
    local tree=$1
    mkdir -p "$tree/src"
    tar -C "$src" --exclude=./build --exclude=./dist --exclude=./.git -cf - . |
        tar -C "$tree/src" -xf - || fail "cannot copy the sources into $tree"
    (
        umask "$2"
        export TZ=$3 LC_ALL=$4
        cd "$tree/src" &&
            cmake -S . -B "$tree/out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
                -DWARNINGS_AS_ERRORS=ON -DCMAKE_TOOLCHAIN_FILE="$tree/src/cmake/i686-w64-mingw32.cmake" \
                -DCHAT_HOST_TOOLS="$tools" >"$tree/configure.log" 2>&1 &&
            nice cmake --build "$tree/out" --target setup >"$tree/build.log" 2>&1 &&
            scripts/dist.sh "$tree/out/bin" "$tree/dist" >/dev/null
    ) || {
        tail -n 30 "$tree"/*.log
        fail "the build in $tree failed"
    }
}

rm -rf "$work"
release "$work/one" 022 UTC C
release "$work/another/folder-two" 077 Pacific/Auckland C.UTF-8
for file in setup.exe setup-stub.exe SHA256SUMS; do
    cmp "$work/one/dist/$file" "$work/another/folder-two/dist/$file" ||
        fail "$file differs between the two builds"
done

# What an independent reader of the headers says: no time stamp, the right checksum,
# data execution prevention, address space randomisation and terminal-server awareness
# on, and a manifest naming Windows 7, 8, 8.1 and 10 (and 11) that, read as XML, says
# the program draws at each display's density itself: per monitor, version 2 where
# Windows has it (dpiAwareness), and per monitor from 8.1, at the system's density before
# (dpiAware), each element in its own namespace, where Windows looks for it.
/usr/bin/python3 - "$work/one/dist/setup.exe" "$work/one/dist/setup-stub.exe" <<'PY' || fail "headers"
import sys, pefile
import xml.etree.ElementTree as xml
settings = "{urn:schemas-microsoft-com:asm.v3}application/{urn:schemas-microsoft-com:asm.v3}windowsSettings/"
for path in sys.argv[1:]:
    pe = pefile.PE(path)
    assert pe.FILE_HEADER.TimeDateStamp == 0, (path, "time stamp")
    assert pe.OPTIONAL_HEADER.CheckSum == pe.generate_checksum(), (path, "checksum")
    flags = pe.OPTIONAL_HEADER.DllCharacteristics
    assert flags & 0x8140 == 0x8140, (path, "flags %#x" % flags)
    manifest = [e for e in pe.DIRECTORY_ENTRY_RESOURCE.entries if e.id == 24][0]
    data = manifest.directory.entries[0].directory.entries[0].data.struct
    text = pe.get_data(data.OffsetToData, data.Size).decode()
    for os_id in ("35138b9a", "4a2f28e3", "1f676c76", "8e0f7a12"):
        assert "<supportedOS Id=\"{%s-" % os_id in text, (path, os_id)
    root = xml.fromstring(text)
    aware = root.findtext(settings + "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware")
    assert aware == "true/pm", (path, aware)
    awareness = root.findtext(settings + "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness")
    assert awareness == "PerMonitorV2, PerMonitor", (path, awareness)
PY

"$tools/pack" --setup "$work/one/dist/setup-stub.exe" "$work/one/out/bin/sample_client.exe" \
    "$work/packed.exe" || fail "pack --setup"
cmp "$work/packed.exe" "$work/one/dist/setup.exe" ||
    fail "pack --setup on the stub is not the build's setup.exe"
rm -rf "$work"
echo "ok: the same bytes from two folders"
