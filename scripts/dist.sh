#!/bin/bash
# dist.sh BIN DIST [CERT KEY [CA]]
#
# Puts the release into DIST: setup.exe (carrying the client) and setup-stub.exe (the
# same program carrying none) from BIN, the Windows build's program folder, and
# SHA256SUMS of the two. With CERT and KEY (PEM files: the signing certificate, or a
# chain starting with it, and its private key) both programs are signed with
# osslsigncode and each signature is verified against CA (default CERT, which suits a
# self-signed certificate) before the program takes its place in DIST. A failure
# leaves no half-made program in DIST and ends with a non-zero status.
set -euo pipefail
[ $# -eq 2 ] || [ $# -eq 4 ] || [ $# -eq 5 ] || {
    echo "usage: dist.sh BIN DIST [CERT KEY [CA]]" >&2
    exit 2
}
bin=$1 dist=$2 cert=${3:-} key=${4:-} ca=${5:-${3:-}}
if [ $# -gt 2 ] && { [ -z "$cert" ] || [ -z "$key" ]; }; then
    echo "dist: signing needs both a certificate and a key" >&2
    exit 2
fi
mkdir -p "$dist"
for program in setup-stub.exe setup.exe; do
    part=$dist/.$program.part
    if [ -n "$cert" ]; then
        rm -f "$part"
        if ! osslsigncode sign -certs "$cert" -key "$key" -h sha256 \
            -in "$bin/$program" -out "$part" >"$part.log" 2>&1 ||
            ! osslsigncode verify -CAfile "$ca" -in "$part" >>"$part.log" 2>&1; then
            cat "$part.log" >&2
            rm -f "$part" "$part.log"
            echo "dist: signing $program failed" >&2
            exit 1
        fi
        rm -f "$part.log"
        echo "dist: $program signed and verified"
    else
        cp "$bin/$program" "$part"
    fi
    mv "$part" "$dist/$program"
done
(cd "$dist" && sha256sum setup.exe setup-stub.exe >SHA256SUMS)
echo "dist: $(cd "$dist" && pwd)"
sed 's/^/  /' "$dist/SHA256SUMS"
