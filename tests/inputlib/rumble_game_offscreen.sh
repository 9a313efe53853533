#!/bin/sh
# The rumble fixture played by its runner program: packed against the program's code manifest with
# the virtual pads' and the window events' libraries copied beside the data file, run windowed
# under SDL's offscreen driver. The game's lines, and the library's traces from the frame the pad
# is ready, must equal the fixture's expected.log, which the test program's run on the fake clock
# gives too: the motor speeds the pad received, frame by frame, 0 once the focus is lost. No error
# may be reported.
# usage: rumble_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> <pads library>
#        <window events library>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4 pads=$5 events=$6
. "$(dirname "$0")/../support/packed_game.sh"

packed_game_play_with_library 60 "$program" "$pack" "$manifest" "$fixture" "$pads" twlvirtualpads \
    "$events" twltickinput
[ "$status" -eq 0 ] || packed_game_fail "the run ended with $status"
awk '/^rumble: / { print; if ($0 == "rumble: the pad is ready") on = 1; next } on && /^Input: / { print }' \
    "$work/run.log" >"$work/rumble.log"
if ! diff -u "$fixture/expected.log" "$work/rumble.log"; then
    packed_game_fail "the logged lines differ from expected.log (above: - expected, + logged)"
fi
if grep -q "ERROR" "$work/run.log"; then
    packed_game_fail "the run reported an error"
fi
echo "the pad's motors over $(grep -c '^rumble: frame' "$work/rumble.log") frames"
