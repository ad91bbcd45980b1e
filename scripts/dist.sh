#!/bin/bash
# dist.sh [SIGNING...] BIN DIST
#
# Puts the release into DIST: setup.exe (carrying the client) and setup-stub.exe (the
# same program carrying none), from BIN, the Windows build's program folder, and
# SHA256SUMS of the two. Every path may hold spaces.
#
# Without signing options both programs are copied from BIN as they are. With them,
# setup-stub.exe is signed with osslsigncode first, setup.exe is packed from that signed
# stub and the client (`pack --setup`), and then signed itself; each signature is
# verified before the program can take its place in DIST.
#
#   --pack=TOOL       the host build's pack tool (needed for signing)
#   --client=FILE     the client that setup.exe carries (needed for signing)
#   --cert=FILE --key=FILE
#                     the signing certificate (PEM, or a chain starting with it) and its
#                     private key (PEM, encrypted or not)
#   --pkcs12=FILE     instead of the two: certificate, chain and key in one PKCS#12 file
#   --pass-file=FILE  the key's password (needed with --pkcs12 and an encrypted key)
#   --ca=FILE         what the signatures are verified against; default the certificate
#                     itself (or the PKCS#12 file's certificates), which suits a
#                     self-signed one
#
# The password is only ever read from its file, by the tools themselves: it is on no
# command line (which other users see) and in no log, and no copy of it is written.
# A failure leaves DIST as it was and ends with a non-zero status.
set -euo pipefail

usage() {
    echo "usage: dist.sh [--pack=TOOL --client=FILE (--cert=FILE --key=FILE | --pkcs12=FILE)" \
        "[--pass-file=FILE] [--ca=FILE]] BIN DIST" >&2
    exit 2
}
fail() {
    echo "dist: $*" >&2
    exit 1
}

pack='' client='' cert='' key='' pkcs12='' pass_file='' ca=''
while [ $# -gt 2 ]; do
    case $1 in
    --pack=*) pack=${1#*=} ;;
    --client=*) client=${1#*=} ;;
    --cert=*) cert=${1#*=} ;;
    --key=*) key=${1#*=} ;;
    --pkcs12=*) pkcs12=${1#*=} ;;
    --pass-file=*) pass_file=${1#*=} ;;
    --ca=*) ca=${1#*=} ;;
    *) usage ;;
    esac
    shift
done
[ $# -eq 2 ] || usage
bin=$1 dist=$2

# Signing is asked for by any key material; then it needs exactly one kind of it, and
# the pieces that packing setup.exe from the signed stub takes.
signing=0
if [ -n "$cert$key$pkcs12$pass_file$ca" ]; then
    signing=1
    if [ -n "$pkcs12" ]; then
        [ -z "$cert$key" ] || fail "give either a PKCS#12 file or a certificate and a key"
        [ -n "$pass_file" ] || fail "a PKCS#12 file needs its password file"
    else
        [ -n "$cert" ] && [ -n "$key" ] || fail "signing needs both a certificate and a key"
    fi
    [ -n "$pack" ] && [ -n "$client" ] || fail "signing needs the pack tool and the client"
    for file in "$cert" "$key" "$pkcs12" "$pass_file" "$ca" "$client"; do
        [ -z "$file" ] || [ -r "$file" ] || fail "cannot read $file"
    done
fi

mkdir -p "$dist"
# Everything is made in a folder inside DIST (so that the final moves stay on one file
# system and cannot fail half-way for lack of room elsewhere), and only moved into place
# once both programs are done.
work=$(mktemp -d "$dist/.dist.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The key material as osslsigncode takes it. -readpass names the password's file, so
# the password itself is on no command line.
if [ -n "$pkcs12" ]; then
    sign_with=(-pkcs12 "$pkcs12")
else
    sign_with=(-certs "$cert" -key "$key")
fi
[ -z "$pass_file" ] || sign_with+=(-readpass "$pass_file")

# The default authority: the certificate given, or those of the PKCS#12 file (read with
# the password from its file; the certificates only, never the key).
if [ $signing -eq 1 ] && [ -z "$ca" ]; then
    if [ -n "$pkcs12" ]; then
        ca=$work/ca.pem
        openssl pkcs12 -in "$pkcs12" -passin "file:$pass_file" -nokeys -out "$ca" \
            </dev/null >"$work/ca.log" 2>&1 || {
            cat "$work/ca.log" >&2
            fail "cannot read the certificates of $pkcs12"
        }
    else
        ca=$cert
    fi
fi

# sign IN OUT: OUT is IN signed and verified against the authority. The tools read
# nothing from standard input (OpenSSL asks for a password it was not given on the
# terminal, if there is one, and otherwise fails).
sign() {
    local name log=$work/sign.log
    name=$(basename "$2")
    if ! osslsigncode sign "${sign_with[@]}" -h sha256 -in "$1" -out "$2" \
        </dev/null >"$log" 2>&1 ||
        ! osslsigncode verify -CAfile "$ca" -in "$2" </dev/null >>"$log" 2>&1; then
        cat "$log" >&2
        fail "signing $name failed"
    fi
    echo "dist: $name signed and verified"
}

if [ $signing -eq 1 ]; then
    sign "$bin/setup-stub.exe" "$work/setup-stub.exe"
    # setup.exe from the stub as released, so that the stub it carries is the signed one.
    "$pack" --setup "$work/setup-stub.exe" "$client" "$work/setup-unsigned.exe" ||
        fail "packing setup.exe from the signed stub failed"
    sign "$work/setup-unsigned.exe" "$work/setup.exe"
else
    cp "$bin/setup-stub.exe" "$bin/setup.exe" "$work/"
fi
(cd "$work" && sha256sum setup.exe setup-stub.exe >SHA256SUMS)
for file in setup-stub.exe setup.exe SHA256SUMS; do
    mv "$work/$file" "$dist/$file"
done
echo "dist: $(cd "$dist" && pwd)"
sed 's/^/  /' "$dist/SHA256SUMS"
