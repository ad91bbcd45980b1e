#!/bin/bash
# install.sh PREFIX BIN HOST_BIN WORK
#
# The unattended installation and uninstallation under Wine, against the peer installer
# doing the same job (bench/peer_setup.nsi, built here with Debian's makensis: one
# client, the starter files, two shortcuts, an uninstaller, the same app-list values),
# as bench: lines with ratios. For each client, a setup program of ours (HOST_BIN/pack
# --setup BIN/setup-stub.exe CLIENT) and the peer's carrying it are made in WORK;
# then ROUNDS rounds (default 5) each install with /nick=NAME and uninstall with the
# installed uninstall.exe /uninstall=NAME, in turns: ours, then the peer's. The figures
# are the medians of the rounds:
#
#   install time   from the start of the program until it and every process it started
#                  have ended (HOST_BIN/job_run), Wine's start included for both
#   peak memory    the largest peak resident set (VmHWM) of those processes, which is
#                  the installer's own; read by job_run from the kernel when each ends
#   uninstall time as the install time; the peer's uninstaller copies itself into the
#                  temporary folder and the copy does the work, which job_run waits for
#
# Clients: the sample client (BIN/sample_client.exe), a mid-size and a large Windows
# program from Wine's own files (comctl32.dll, mshtml.dll; if missing, a DLL of Wine's
# of a similar size; with none, those lines say so), and one ten times the large one,
# made of Wine's DLLs one after the other (it starts with the large one's headers, as
# pack needs a Windows image), for which only our peak memory is measured (LARGEST_ROUNDS
# rounds, default 3), to be read against the large one's.
#
# Every run is checked (exit status 0, chat.exe equal to the client, both shortcuts
# and the uninstaller there; after the uninstallation the folder and shortcuts gone; in
# the first round of each client the app-list entry there, then gone), and
# the script fails at the first that is not. Run on a display of its own, in a prefix of
# its own (with-display.sh): the prefix's wineserver is replaced by one that persists
# until with-display.sh ends it. Other work on the machine makes the times noisy.
set -u
prefix=$(readlink -f "$1") bin=$(readlink -f "$2") host_bin=$(readlink -f "$3")
work=$4
runs=${ROUNDS:-5} largest_runs=${LARGEST_ROUNDS:-3}
here=$(dirname "$(readlink -f "$0")")
mkdir -p "$work" || exit 1
work=$(readlink -f "$work")

fail() {
    echo "install.sh: $*" >&2
    exit 1
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
megabytes() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1e6 }'; }
# A client's size in MB to three figures (0.0164, 5.19, 23.8, 238).
client_mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.3g", b / 1e6 }'; }

# The settings of scripts/wine-run.sh, for the programs started directly below.
export WINEPREFIX=$prefix WINEARCH=win32
export WINEDEBUG=-all
# mscoree,mshtml= : no offer to download Mono or Gecko (a dialog nobody can answer)
# winemenubuilder.exe=d : no .desktop files or menu entries written into $HOME
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'

# The prefix is set up by wine-run.sh (fonts, no window manager, ...), on the first run
# of a program: the stub with /nick=, which does nothing and ends with status 1.
"$here/../scripts/wine-run.sh" --prefix="$prefix" "$bin/setup-stub.exe" /nick=warm \
    </dev/null >/dev/null 2>&1
[ $? -eq 1 ] || fail "setup-stub.exe /nick=warm did not end with status 1 in $prefix"
# wine-run.sh leaves a wineserver that ends 30 s after the last program; one started
# by a measured run would be counted as part of it. So it is replaced by one that
# stays (-p) until with-display.sh ends it, and Wine's services and desktop are started
# now, outside the measurements.
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
wineserver -p </dev/null >/dev/null 2>&1 || fail "cannot start a wineserver for $prefix"
# Wine's desktop process (explorer.exe /desktop) ends about a second after the last
# program that uses it; the next program then starts a new one, which the measurement
# would wait for. A command prompt that waits on a pipe keeps it for the whole run; it
# is ended through that pipe when the script ends.
keeper_fifo=$work/keeper.fifo
rm -f "$keeper_fifo" && mkfifo "$keeper_fifo" || fail "cannot make $keeper_fifo"
wine cmd.exe <"$keeper_fifo" >/dev/null 2>&1 &
keeper_pid=$!
exec 7>"$keeper_fifo"
end_keeper() {
    echo exit >&7
    exec 7>&-
    wait "$keeper_pid"
    rm -f "$keeper_fifo"
}
trap end_keeper EXIT
wine rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1

drive_c=$prefix/drive_c
# Wine names the user's folder after the Unix user.
desktop=$drive_c/users/$(id -un)/Desktop
programs="$drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
[ -d "$desktop" ] && [ -d "$programs" ] || fail "no desktop or programs folder in $prefix"

# A Windows DLL of Wine's named $1, else the largest of Wine's DLLs between $2 and $3
# bytes; nothing when there is none. Debian 12's wine32 puts them in the first folder.
wine_dlls=(/usr/lib/i386-linux-gnu/wine/i386-windows /usr/lib/wine/i386-windows
    /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/wine/x86_64-windows)
wine_dll() {
    local d
    for d in "${wine_dlls[@]}"; do
        [ -f "$d/$1" ] && { echo "$d/$1"; return; }
    done
    for d in "${wine_dlls[@]}"; do
        [ -d "$d" ] || continue
        find "$d" -maxdepth 1 -name '*.dll' -size +"$(($2 / 1024))"k -size -"$(($3 / 1024))"k \
            -printf '%s %p\n'
    done | sort -n | tail -n 1 | cut -d' ' -f2-
}

# The client ten times as large as $1, in $2: $1, then Wine's other DLLs, largest first
# (real code and data, packed as a client would be), cut at ten times $1's size.
make_tenfold() {
    local size=$(($(stat -c %s "$1") * 10))
    [ "$(stat -c %s "$2" 2>/dev/null)" = "$size" ] && return 0
    {
        cat "$1"
        local d
        for d in "${wine_dlls[@]}"; do
            [ -d "$d" ] && find "$d" -maxdepth 1 -name '*.dll' -printf '%s %p\n'
        done | sort -rn | cut -d' ' -f2- | while read -r f; do
            [ "$f" -ef "$1" ] || cat "$f"
        done
        # Too few DLLs: the large one again, as often as it takes (until head is done).
        while cat "$1"; do :; done
    } 2>/dev/null | head -c "$size" >"$2.tmp" && mv "$2.tmp" "$2"
    [ "$(stat -c %s "$2")" = "$size" ]
}

# The two setup programs for the client $2 (kind $1): WORK/ours-$1.exe and
# WORK/peer-$1.exe.
make_setups() {
    # pack's report (the client's version) is not a bench line; its errors are.
    "$host_bin/pack" --setup "$bin/setup-stub.exe" "$2" "$work/ours-$1.exe" >/dev/null ||
        fail "pack --setup failed for $2"
    makensis -V1 -DOUTFILE="$work/peer-$1.exe" -DCLIENT="$2" "$here/peer_setup.nsi" ||
        fail "makensis failed for $2"
}

# Runs the Windows program $2... under job_run, bounded by $1 seconds; sets run_status,
# run_ms and run_peak_kib.
measure() {
    local bound=$1 report
    shift
    report=$("$host_bin/job_run" "$bound" wine "$@") || fail "$* did not end within ${bound}s"
    read -r run_status run_ms run_peak_kib <<<"$report"
    run_status=${run_status#status=} run_ms=${run_ms#ms=} run_peak_kib=${run_peak_kib#peak_kib=}
}

# Whether the app-list entry $1 (QuelmoraChat.NAME or PeerChat.NAME) exists. Asking
# the registry takes a Wine program of its own, so only the first round asks.
app_entry_exists() {
    wine reg query "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1" \
        /v UninstallString </dev/null >/dev/null 2>&1
}

# Installs with the setup program $1 for the nickname $2 and checks what it left
# against the client $3 (and, with $4, that the app-list entry $4 is there); sets
# install_ms and install_peak_kib.
install_checked() {
    local folder=$drive_c/chat.$2
    measure 300 "$1" "/nick=$2"
    [ "$run_status" = 0 ] || fail "$(basename "$1") /nick=$2 ended with status $run_status"
    cmp -s "$3" "$folder/chat.exe" || fail "$(basename "$1"): $folder/chat.exe is not the client"
    [ -f "$folder/uninstall.exe" ] || fail "$(basename "$1"): no $folder/uninstall.exe"
    [ -f "$desktop/CHAT  $2.lnk" ] && [ -f "$programs/CHAT  $2.lnk" ] ||
        fail "$(basename "$1"): the shortcuts of $2 are missing"
    [ -z "${4:-}" ] || app_entry_exists "$4" || fail "$(basename "$1"): no app-list entry $4"
    install_ms=$run_ms install_peak_kib=$run_peak_kib
}

# Uninstalls the installation for the nickname $1 with its uninstaller and checks that
# it is gone (and, with $2, that the app-list entry $2 is); sets uninstall_ms.
uninstall_checked() {
    local folder=$drive_c/chat.$1
    measure 120 "C:\\chat.$1\\uninstall.exe" "/uninstall=$1"
    [ "$run_status" = 0 ] || fail "uninstall.exe /uninstall=$1 ended with status $run_status"
    [ ! -e "$folder" ] || fail "uninstall.exe /uninstall=$1 left $folder"
    [ ! -e "$desktop/CHAT  $1.lnk" ] && [ ! -e "$programs/CHAT  $1.lnk" ] ||
        fail "uninstall.exe /uninstall=$1 left a shortcut"
    [ -z "${2:-}" ] || ! app_entry_exists "$2" ||
        fail "uninstall.exe /uninstall=$1 left the app-list entry $2"
    uninstall_ms=$run_ms
}

# The rounds for the client $2 (kind $1, a word); prints the kind's lines and keeps its
# medians in ours_peak_$1.
bench_client() {
    local kind=$1 client=$2 i
    local ours_ms=() peer_ms=() ours_kib=() peer_kib=() ours_un=() peer_un=()
    make_setups "$kind" "$client"
    for ((i = 1; i <= runs; i++)); do
        local ours_nick=o${kind:0:1}$i peer_nick=p${kind:0:1}$i ours_key= peer_key=
        if [ "$i" = 1 ]; then
            ours_key=QuelmoraChat.$ours_nick peer_key=PeerChat.$peer_nick
        fi
        install_checked "$work/ours-$kind.exe" "$ours_nick" "$client" "$ours_key"
        ours_ms+=("$install_ms") ours_kib+=("$install_peak_kib")
        uninstall_checked "$ours_nick" "$ours_key"
        ours_un+=("$uninstall_ms")
        install_checked "$work/peer-$kind.exe" "$peer_nick" "$client" "$peer_key"
        peer_ms+=("$install_ms") peer_kib+=("$install_peak_kib")
        uninstall_checked "$peer_nick" "$peer_key"
        peer_un+=("$uninstall_ms")
    done
    local size om pm ok pk ou pu target_time= target_peak=
    size=$(client_mb "$client")
    om=$(printf '%s\n' "${ours_ms[@]}" | median)
    pm=$(printf '%s\n' "${peer_ms[@]}" | median)
    ok=$(printf '%s\n' "${ours_kib[@]}" | median)
    pk=$(printf '%s\n' "${peer_kib[@]}" | median)
    ou=$(printf '%s\n' "${ours_un[@]}" | median)
    pu=$(printf '%s\n' "${peer_un[@]}" | median)
    if [ "$kind" = large ]; then
        target_time=" target<=0.80" target_peak=" target<=1.30"
    fi
    echo "bench: win32/install-$kind-vs-nsis ours=$om ms peer=$pm ms" \
        "ratio=$(ratio "$om" "$pm")$target_time client=${size}MB"
    echo "bench: win32/peak-memory-$kind-vs-nsis ours=$(megabytes $((ok * 1024))) MB" \
        "peer=$(megabytes $((pk * 1024))) MB ratio=$(ratio "$ok" "$pk")$target_peak client=${size}MB"
    echo "bench: win32/uninstall-$kind-vs-nsis ours=$ou ms peer=$pu ms ratio=$(ratio "$ou" "$pu")" \
        "client=${size}MB"
    printf -v "ours_peak_$kind" '%s' "$ok"
    rm -f "$work/ours-$kind.exe" "$work/peer-$kind.exe"
}

[ -f "$bin/sample_client.exe" ] || fail "no $bin/sample_client.exe"
bench_client sample "$bin/sample_client.exe"

mid=$(wine_dll comctl32.dll 3000000 10000000)
if [ -n "$mid" ]; then
    bench_client mid "$mid"
else
    echo "bench: win32/install-mid-vs-nsis not measured: no DLL of Wine's of 3 to 10 MB"
fi

large=$(wine_dll mshtml.dll 15000000 60000000)
if [ -z "$large" ]; then
    echo "bench: win32/install-large-vs-nsis not measured: no DLL of Wine's of 15 to 60 MB"
    exit 0
fi
bench_client large "$large"

# The client ten times as large: our peak memory against the large client's.
make_tenfold "$large" "$work/client-10x.exe" || fail "cannot make $work/client-10x.exe"
"$host_bin/pack" --setup "$bin/setup-stub.exe" "$work/client-10x.exe" "$work/ours-10x.exe" \
    >/dev/null ||
    fail "pack --setup failed for $work/client-10x.exe"
tenfold_kib=()
for ((i = 1; i <= largest_runs; i++)); do
    install_checked "$work/ours-10x.exe" "ot$i" "$work/client-10x.exe"
    tenfold_kib+=("$install_peak_kib")
    uninstall_checked "ot$i"
done
rm -f "$work/ours-10x.exe"
tk=$(printf '%s\n' "${tenfold_kib[@]}" | median)
echo "bench: win32/peak-memory-10x-vs-large ours=$(megabytes $((tk * 1024))) MB" \
    "large=$(megabytes $((ours_peak_large * 1024))) MB ratio=$(ratio "$tk" "$ours_peak_large")" \
    "target<=1.10 client=$(client_mb "$work/client-10x.exe")MB"
