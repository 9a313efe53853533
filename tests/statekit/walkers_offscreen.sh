#!/bin/sh
# The walkers game played by the real runner: packed against the program's code manifest (the
# runner's entry, the walkers' events and the state-machine library), run windowed under SDL's
# offscreen driver until the game ends itself at its 240th frame. Its changes must be those of
# the golden log, frame by frame; the time each walker measured in the state it left follows the
# real clock here, so that number is left out of the comparison (the test program's run on a
# steady clock checks it). The library's version line must appear once and no error may.
# usage: walkers_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 120 "$program" "$pack" "$manifest" "$fixture"
if [ "$status" -ne 0 ]; then
    echo "the run ended with $status; its output:"
    cat "$work/run.log"
    exit 1
fi
if grep -q "ERROR" "$work/run.log"; then
    echo "the run reported an error:"
    cat "$work/run.log"
    exit 1
fi
versions=$(grep -c '^\[StateKit\] Using StateKit v3\.1\.4' "$work/run.log" || true)
if [ "$versions" -ne 1 ]; then
    echo "the version line appeared $versions times; the output:"
    cat "$work/run.log"
    exit 1
fi
mask='s/ after [0-9.-]* frames,/ after _ frames,/'
grep '^frame ' "$work/run.log" | sed "$mask" >"$work/changes.log" || true
sed "$mask" "$fixture/expected.log" >"$work/expected.log"
if ! diff -u "$work/expected.log" "$work/changes.log"; then
    echo "the changes differ from $fixture/expected.log (above: - expected, + logged)"
    exit 1
fi
echo "the walkers made the golden changes: $(wc -l <"$work/changes.log") lines"
