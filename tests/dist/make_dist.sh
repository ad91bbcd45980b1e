#!/bin/bash
# make_dist.sh SOURCE CLIENT WORK
#
# `make dist` as a user runs it: from a copy of SOURCE in a folder whose name holds a
# space, carrying a client whose path holds spaces (CLIENT with a few bytes appended, so
# that it is not the sample client), unsigned and then signed in each way the Makefile
# offers, with a throw-away self-signed certificate whose password holds a space. Each
# release holds the build's stub and, in setup.exe, what `pack --setup` makes of the
# released stub and the client; a signed one verifies, and without their signatures its
# programs are those bytes. The password is on no command line of the tools that read it
# and in no file or output of the build. A wrong password fails and leaves the release
# that was there.
set -u
src=$1 client_in=$2 work=$3

fail() {
    echo "FAIL: $*"
    exit 1
}

rm -rf "$work"
tree="$work/a checkout/src"
keys="$work/signing keys"
client="$work/the client/chat client.exe"
mkdir -p "$tree" "$keys" "$work/the client" "$work/shims" "$work/plain" ||
    fail "cannot make the folders in $work"
tar -C "$src" --exclude=./build --exclude=./dist --exclude=./.git -cf - . |
    tar -C "$tree" -xf - || fail "cannot copy the sources into $tree"
{ cat "$client_in" && printf 'another client'; } >"$client" || fail "cannot make the client"

# The certificate, its key plain and encrypted, and both in a PKCS#12 file. openssl reads
# the password from its file here as dist.sh has the tools do.
password="pass word $(openssl rand -hex 8)"
printf '%s\n' "$password" >"$keys/pass"
printf 'not the password\n' >"$keys/wrong pass"
openssl req -x509 -newkey rsa:2048 -nodes -subj "/CN=Release Test" -days 2 \
    -keyout "$keys/key.pem" -out "$keys/cert.pem" >"$work/keys.log" 2>&1 &&
    openssl pkey -in "$keys/key.pem" -aes256 -passout "file:$keys/pass" \
        -out "$keys/key encrypted.pem" >>"$work/keys.log" 2>&1 &&
    openssl pkcs12 -export -in "$keys/cert.pem" -inkey "$keys/key.pem" \
        -passout "file:$keys/pass" -out "$keys/signer.p12" >>"$work/keys.log" 2>&1 ||
    { cat "$work/keys.log"; fail "cannot make the test certificate"; }

# osslsigncode and openssl, as the build finds them, record their command lines in
# argv.log and run the real tool.
cat >"$work/shims/osslsigncode" <<'SH'
#!/bin/bash
printf '%s\n' "$*" >>"$MAKE_DIST_ARGV"
export PATH=$MAKE_DIST_PATH
exec "$(basename "$0")" "$@"
SH
chmod +x "$work/shims/osslsigncode"
cp "$work/shims/osslsigncode" "$work/shims/openssl"

# make_dist LOG ARGS...: `make dist ARGS...` in the copy, its output in LOG. The make
# that runs this test (make test) passes its settings down through MAKEFLAGS; the copy's
# make must not see them.
make_dist() {
    local log=$1
    shift
    (cd "$tree" && env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS MAKE_DIST_ARGV="$work/argv.log" \
        MAKE_DIST_PATH="$PATH" PATH="$work/shims:$PATH" make dist "$@") >"$log" 2>&1
}

# check_release NAME SIGNED: the release in the copy's dist/ as described above.
check_release() {
    local name=$1 signed=$2 dist=$tree/dist program
    rm -f "$work/plain"/*
    for program in setup-stub.exe setup.exe; do
        if [ "$signed" = yes ]; then
            osslsigncode verify -CAfile "$keys/cert.pem" -in "$dist/$program" \
                >"$work/verify.log" 2>&1 || { cat "$work/verify.log"; fail "$name: $program"; }
            osslsigncode remove-signature -in "$dist/$program" -out "$work/plain/$program" \
                >/dev/null 2>&1 || fail "$name: cannot take the signature off $program"
        else
            cp "$dist/$program" "$work/plain/$program" || fail "$name: no $program"
        fi
    done
    cmp "$work/plain/setup-stub.exe" "$tree/build/win32/bin/setup-stub.exe" ||
        fail "$name: setup-stub.exe is not the build's stub"
    "$tree/build/host/bin/pack" --setup "$dist/setup-stub.exe" "$client" "$work/packed.exe" ||
        fail "$name: pack --setup"
    cmp "$work/plain/setup.exe" "$work/packed.exe" ||
        fail "$name: setup.exe is not the released stub carrying the client"
    (cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "$name: SHA256SUMS"
}

# NAME|SIGNED|make arguments, one row per way of signing. The client is named relative
# to the copy in one row (make runs there).
cases=(
    "unsigned|no|CHAT_CLIENT_EXE=$client"
    "PKCS#12|yes|CHAT_CLIENT_EXE=$client|SIGN_PKCS12=$keys/signer.p12|SIGN_PASS_FILE=$keys/pass"
    "encrypted PEM key|yes|CHAT_CLIENT_EXE=../../the client/chat client.exe|SIGN_CERT=$keys/cert.pem|SIGN_KEY=$keys/key encrypted.pem|SIGN_PASS_FILE=$keys/pass"
    "plain PEM key|yes|CHAT_CLIENT_EXE=$client|SIGN_CERT=$keys/cert.pem|SIGN_KEY=$keys/key.pem|SIGN_CA=$keys/cert.pem"
)
for row in "${cases[@]}"; do
    IFS='|' read -r -a fields <<<"$row"
    name=${fields[0]} signed=${fields[1]}
    make_dist "$work/make $name.log" "${fields[@]:2}" ||
        { tail -n 30 "$work/make $name.log"; fail "$name: make dist failed"; }
    check_release "$name" "$signed"
done

# A wrong password: make dist fails, and the last release stays whole.
cp -r "$tree/dist" "$work/before"
make_dist "$work/make wrong.log" "CHAT_CLIENT_EXE=$client" "SIGN_PKCS12=$keys/signer.p12" \
    "SIGN_PASS_FILE=$keys/wrong pass" && fail "make dist signed with a wrong password"
diff -r "$work/before" "$tree/dist" >/dev/null || fail "a failed make dist changed dist/"

grep -q '^sign ' "$work/argv.log" || fail "the signing tools were not seen"
if grep -rlF "$password" "$work/argv.log" "$work"/make*.log "$tree"; then
    fail "the password is in the files above"
fi
rm -rf "$work"
echo "ok: make dist from a folder with spaces, unsigned and signed three ways"
