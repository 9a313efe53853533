#!/bin/sh
# The second verbs fixture played by its runner program, which puts the fixture's configuration of
# the input library in place before the game loads: packed against the program's code manifest, run
# windowed under SDL's offscreen driver, the game pressing its own keys
# (TWL_VERBS2_FIXTURE_SENDS_INPUT) until it ends itself. Its lines must equal the fixture's
# expected.log, which the test program's run on the fake clock gives too. No error may be reported.
# usage: verbs2_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
TWL_VERBS2_FIXTURE_SENDS_INPUT=1
export TWL_VERBS2_FIXTURE_SENDS_INPUT
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
[ "$status" -eq 0 ] || packed_game_fail "the run ended with $status"
grep '^verbs2: ' "$work/run.log" >"$work/verbs2.log" || true
if ! diff -u "$fixture/expected.log" "$work/verbs2.log"; then
    packed_game_fail "the logged lines differ from expected.log (above: - expected, + logged)"
fi
if grep -q "ERROR" "$work/run.log"; then
    packed_game_fail "the run reported an error"
fi
echo "the game's repeats, opposing presses, chord and icon matched: $(wc -l <"$work/verbs2.log") lines"
