#!/bin/sh
# Runs one fuzz target as a test: TARGET SEEDS SCRATCH SECONDS. It replays every seed,
# then fuzzes from them for SECONDS; any finding fails the test, and its input is left
# in SCRATCH. What the run adds goes to SCRATCH, emptied first: the seeds are only read.
set -eu
target=$1 seeds=$2 scratch=$3 seconds=$4
rm -rf "$scratch"
mkdir -p "$scratch/corpus"
exec "$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$scratch/" "$scratch/corpus" "$seeds"
