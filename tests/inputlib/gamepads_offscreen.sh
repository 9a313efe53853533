#!/bin/sh
# The gamepads' fixture played by the real runner: packed against the program's code manifest
# with its included mapping text and the virtual pads' library copied beside the data file, run
# windowed under SDL's offscreen driver. What the game logs of its standard pad and arcade stick
# (types, descriptions, held flags and values found, held and released) must equal the fixture's
# expected.log; no error may be reported.
# usage: gamepads_offscreen.sh <program> <pack> <code.manifest> <fixture folder> <pads library>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4 library=$5
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_with_library 60 "$program" "$pack" "$manifest" "$fixture" "$library" twlvirtualpads
[ "$status" -eq 0 ] || packed_game_fail "the run ended with $status"
grep '^gamepads: ' "$work/run.log" >"$work/pads.log" || true
if ! diff -u "$fixture/expected.log" "$work/pads.log"; then
    packed_game_fail "the logged lines differ from expected.log (above: - expected, + logged)"
fi
if grep -q "ERROR" "$work/run.log"; then
    packed_game_fail "the run reported an error"
fi
echo "the library read the game's pad and stick: $(wc -l <"$work/pads.log") lines"
