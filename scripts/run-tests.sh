#!/bin/bash
# Runs ctest in the three build trees and the fuzz targets' tests in the fuzz tree,
# every one even when an earlier one fails, then prints one summary line per tree.
# Exits non-zero if any tree had a failure.
set -u
cd "$(dirname "$0")/.."

ctest_args=(--output-on-failure --timeout 300)
# UBSan reports come with a stack trace (findings are already fatal: the host-asan tree
# is built with -fno-sanitize-recover=all). AddressSanitizer's defaults include leak checks.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# Under Wine, a test's process very rarely crashes while it exits, after its test has
# passed (seen once in about two thousand test runs: the wine loader itself ended with a
# segmentation fault; on a heavily loaded machine once twice in a row for the same test,
# List.TypedLettersSearchTheSortedLines, whose test had passed both times). A failed
# Windows test runs up to twice more; one that fails three times fails the run, and
# ctest's output shows every try.
declare -A extra_args=([win32]="--repeat until-pass:3")
# The Windows tests that need a display and a prefix to themselves (most of the tests'
# time) run side by side in slots, each a display and a prefix of its own (see
# scripts/slots.sh), as many as there are processors up to four. Beyond four no run is
# shorter: the tests at other densities, which take turns in a prefix of their own, are
# then the longest chain; and every slot's prefix takes about 600 MB. On two processors
# two slots still take half the time of one. The jobs: one per slot, one for the tests
# at other densities and one for the rest.
slots=$(nproc)
[ "$slots" -le 4 ] || slots=4
declare -A jobs=([win32]=$((slots + 2)))
# The fuzz tree configures every test of the project but builds only the fuzz targets;
# their tests carry the label fuzz.
extra_args[fuzz]="-L fuzz"

declare -A summary
failed=0
run_tree() {
    local tree=$1; shift
    local log
    log=$(mktemp) || return 1
    echo "==== $tree"
    (cd "build/$tree" && "$@" ctest "${ctest_args[@]}" -j"${jobs[$tree]:-2}" ${extra_args[$tree]:-}) 2>&1 | tee "$log"
    local rc=${PIPESTATUS[0]}
    local line
    line=$(grep -E 'tests passed|No tests were found' "$log" | tail -n 1)
    rm -f "$log"
    [ $rc -eq 0 ] || failed=1
    summary[$tree]="$([ $rc -eq 0 ] && echo ok || echo FAILED): ${line:-ctest exit status $rc}"
}

run_tree host
run_tree host-asan
# One private display for the Windows tests that need none to themselves, sharing it and
# the prefix's wineserver, and the slots for those that do.
run_tree win32 "$PWD/scripts/with-display.sh" --prefix="$PWD/build/win32/wineprefix" --slots=$slots
run_tree fuzz

echo "==== summary"
for tree in host host-asan win32 fuzz; do
    printf '%-10s %s\n' "$tree" "${summary[$tree]}"
done
exit $failed
