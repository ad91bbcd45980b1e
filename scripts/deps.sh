#!/bin/bash
# Installs what the build and the tests need on Debian 12, non-interactively.
# Runs as root, or through sudo otherwise. Prints one line and changes nothing
# when every package is already there.
set -euo pipefail

packages=(
    g++-mingw-w64-i686-posix libz-mingw-w64-dev     # 32-bit Windows compiler, its zlib
    wine wine32:i386 fonts-wine                      # running the exes
    xvfb xdotool imagemagick x11-utils               # headless display, driving windows
    g++ cmake ninja-build googletest                 # host compiler, build, unit tests
    zlib1g-dev libdeflate-dev                        # host peers of tests and benchmarks
    clang libclang-rt-dev                            # libFuzzer and its sanitizer runtime
    osslsigncode openssl                             # signing the release, test certificates
    python3 python3-pefile                           # an independent reader of PE headers
    nsis                                             # the peer installer of make bench
)

installed() {
    [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

missing=()
for p in "${packages[@]}"; do
    installed "$p" || missing+=("$p")
done
need_i386=0
dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1

if [ ${#missing[@]} -eq 0 ] && [ $need_i386 -eq 0 ]; then
    echo "deps: all ${#packages[@]} packages are installed"
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "deps: missing ${missing[*]}, and neither root nor sudo is available" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if [ $need_i386 -eq 1 ]; then
    echo "deps: adding the i386 architecture (for wine32)"
    "${as_root[@]}" dpkg --add-architecture i386
fi
echo "deps: installing ${missing[*]}"
"${as_root[@]}" apt-get update -q
# No --no-upgrade: the i386 libraries that wine32 pulls in must match their amd64
# twins exactly, so apt may have to upgrade some of those.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
