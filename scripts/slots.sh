# Sourced by with-display.sh, wine-run.sh and the end-to-end tests: the slots of a test
# run, each a private display with a Wine prefix of its own, for the tests that need
# both to themselves (the focus, the keyboard and the clipboard of the display; the
# registry, the installation folders and the shortcuts of the prefix).
#
# with-display.sh --prefix=P --slots=N starts them beside the run's shared display and
# prefix: slot K (1..N) is the prefix P-slotK (set up by wine-run.sh on first use) on a
# display of its own. COMMAND's environment then holds
#   WINE_SLOTS_OF=P          the shared prefix (absolute), which the slots stand in for
#   WINE_SLOT_DISPLAY_K=:D   slot K's display
#   WINE_SLOTS_FILE=FILE     the slots as a ctest resource file: N resources of
#                            the type "desktop" with the ids 1..N, one slot each (read by
#                            the tree's tests, see cmake/desktop_slots.cmake)
# ctest gives each test that asks for a desktop (RESOURCE_GROUPS desktop:1) one that no
# other test holds at the same time, and names it in the test's environment:
# CTEST_RESOURCE_GROUP_0_DESKTOP=id:K,slots:1. The id 0 (the tree's own resource file,
# when the run has no slots) is the shared display and prefix themselves.

# slot_prefix_of P K: the prefix of slot K of the shared prefix P.
slot_prefix_of() { printf '%s-slot%s' "$1" "$2"; }

# enter_slot PREFIX: in a test that holds slot K of the run, exports DISPLAY as slot K's
# display and sets slot_prefix to slot K's prefix if PREFIX is the shared one (any other
# prefix is the test's own choice and stays). Elsewhere slot_prefix is PREFIX and
# DISPLAY is left as it is.
enter_slot() {
    slot_prefix=$1
    [ -n "${WINE_SLOTS_OF:-}" ] || return 0
    [[ ${CTEST_RESOURCE_GROUP_0_DESKTOP:-} =~ ^id:([0-9]+), ]] || return 0
    local slot=${BASH_REMATCH[1]}
    local display=WINE_SLOT_DISPLAY_$slot
    [ -n "${!display:-}" ] || return 0
    export DISPLAY=${!display}
    if [ "$(readlink -f "$1")" = "$WINE_SLOTS_OF" ]; then
        slot_prefix=$(slot_prefix_of "$WINE_SLOTS_OF" "$slot")
    fi
}

# The lock descriptors that start_slots opened, one per slot, like with-display.sh's
# descriptor 8: no process that may outlive the run (a wineserver) may hold them.
slot_locks=()
slot_prefixes=()
slot_xvfbs=()

# unlocked COMMAND [ARGS...]: runs COMMAND without the slots' lock descriptors.
unlocked() {
    (
        for fd in "${slot_locks[@]}"; do
            exec {fd}>&-
        done
        exec "$@"
    )
}

# start_slots P N: starts N slots of the shared prefix P (absolute) and exports their
# variables. Each slot's prefix gets a run lock as with-display.sh takes the shared one's
# (see wine-run.sh): exclusive while a stale wineserver, possibly bound to another
# display, is ended, then shared for the rest of the run. The displays start first, so
# that no Xvfb inherits a lock. DISPLAY is left at the last slot's: the caller sets its
# own afterwards.
start_slots() {
    local shared=$1 count=$2 slot fd prefix resources separator=
    local xvfb_pid  # start_xvfb's, one slot's at a time (the caller's own stays)
    for ((slot = 1; slot <= count; slot++)); do
        start_xvfb || return 1
        slot_xvfbs+=("$xvfb_pid")
        export "WINE_SLOT_DISPLAY_$slot=$DISPLAY"
    done
    for ((slot = 1; slot <= count; slot++)); do
        prefix=$(slot_prefix_of "$shared" "$slot")
        mkdir -p "$prefix" && exec {fd}>"$prefix.run.lock" || return 1
        slot_locks+=("$fd")
        slot_prefixes+=("$prefix")
        flock -x "$fd"
        WINEPREFIX=$prefix unlocked wineserver -k 8>&- 2>/dev/null
        flock -s "$fd"
    done
    resources=$(mktemp "${TMPDIR:-/tmp}/wine-slots.XXXXXX") || return 1
    {
        printf '{"version": {"major": 1, "minor": 0}, "local": [{"desktop": ['
        for ((slot = 1; slot <= count; slot++)); do
            printf '%s{"id": "%s", "slots": 1}' "$separator" "$slot"
            separator=', '
        done
        printf ']}]}\n'
    } >"$resources"
    export WINE_SLOTS_OF=$shared WINE_SLOTS_FILE=$resources
}

# stop_slots: ends the slots' wineservers and displays, by their ids, and removes the
# resource file; also after a start_slots that failed half-way.
stop_slots() {
    local prefix xvfb_pid
    for prefix in "${slot_prefixes[@]}"; do
        WINEPREFIX=$prefix unlocked wineserver -k 8>&- 2>/dev/null
    done
    for xvfb_pid in "${slot_xvfbs[@]}"; do
        stop_xvfb
    done
    slot_prefixes=() slot_xvfbs=()
    [ -z "${WINE_SLOTS_FILE:-}" ] || rm -f "$WINE_SLOTS_FILE"
}
