#!/bin/sh
# The typist fixture played by the real runner, packed against the program's code manifest,
# windowed under SDL's offscreen driver with sound on SDL's dummy driver: its event lines (the
# pause and its end, the ding, the skip, the end of the reveal) come in the golden file's order.
# The runner paces itself on the wall clock, so the frames they fall in are not compared.
# usage: typist_runner.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"

packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
[ "$status" -eq 0 ] || packed_game_fail "the typist run ended with $status"
if grep -q "ERROR" "$work/run.log"; then
    packed_game_fail "the typist run reported an error"
fi
events='^typist: frame [0-9]+: (unpause|skip|paused|typing|revealed|ding .*)$'
grep -E "$events" "$work/run.log" | sed -E 's/^typist: frame [0-9]+: //' >"$work/lines.log" || true
grep -E "$events" "$fixture/expected.log" | sed -E 's/^typist: frame [0-9]+: //' >"$work/expected.log"
if ! diff -u "$work/expected.log" "$work/lines.log"; then
    packed_game_fail "the typist run's events differ from $fixture/expected.log (above: - expected, + logged)"
fi
echo "the runner typed the line through its pause, delay and ding, and the skip revealed the rest"
