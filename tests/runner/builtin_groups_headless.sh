#!/bin/sh
# A packed game reaches every registered built-in group: the fixture's Create event calls one
# built-in of each and saves the results through the buffer built-ins; a headless run (the first
# room's Create events, no frame) must leave exactly the expected file in the save area, and the
# start-up must register no name twice.
# usage: builtin_groups_headless.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$pack" "$fixture" --manifest "$manifest" -o "$work/game.dat" >/dev/null

status=0
XDG_DATA_HOME="$work/data" "$program" -game "$work/game.dat" -headless >"$work/run.log" 2>&1 || status=$?
results="$work/data/builtin_groups/results.txt"
if [ "$status" -ne 0 ] || [ ! -f "$results" ]; then
    echo "the run ended with $status and wrote $( [ -f "$results" ] && echo results || echo no results ); its output:"
    cat "$work/run.log"
    exit 1
fi
if grep "registered twice" "$work/run.log"; then
    echo "the start-up registered a built-in name twice"
    exit 1
fi
if ! diff -u "$fixture/expected.txt" "$results"; then
    echo "the results differ from $fixture/expected.txt (above: - expected, + written)"
    exit 1
fi
echo "every built-in group answered: $(wc -l <"$results") results"
