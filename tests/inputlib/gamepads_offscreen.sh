#!/bin/sh
# The gamepads' fixture played by the real runner: packed against the program's code manifest
# with its included mapping text and the virtual pads' library copied beside the data file, run
# windowed under SDL's offscreen driver. The library's traces (its start-up, the two discoveries,
# the trigger recalibration) and what the game logs of its standard pad and arcade stick (the
# status on attach and detach, types, descriptions, the wait for the scan delay, every constant's
# held flag and value frame by frame, the pad's motor speeds) must equal the fixture's
# expected.log, the load times and the milliseconds the real clock gave the scan delay cut; no
# error may be reported.
# usage: gamepads_offscreen.sh <program> <pack> <code.manifest> <fixture folder> <pads library>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4 library=$5
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_with_library 60 "$program" "$pack" "$manifest" "$fixture" "$library" twlvirtualpads
[ "$status" -eq 0 ] || packed_game_fail "the run ended with $status"
grep -e '^gamepads: ' -e '^Input: ' "$work/run.log" |
    sed -e 's/^Input: Loaded in .*ms$/Input: Loaded in _ ms/' \
        -e 's/ read its held button [0-9]* ms after / read its held button _ ms after /' >"$work/pads.log" || true
if ! diff -u "$fixture/expected.log" "$work/pads.log"; then
    packed_game_fail "the logged lines differ from expected.log (above: - expected, + logged)"
fi
if grep -q "ERROR" "$work/run.log"; then
    packed_game_fail "the run reported an error"
fi
echo "the library read the game's pad and stick: $(wc -l <"$work/pads.log") lines"
