#!/bin/sh
# The rebind fixture played by the real runner: packed against the program's code manifest (the
# runner's entry, the fixture's events and the input library), run windowed under SDL's offscreen
# driver, the game pressing its own keys (TWL_REBIND_FIXTURE_SENDS_INPUT) until it ends itself a
# step after its second scan times out. What it and the library log from the first scan on must
# equal the fixture's expected.log, which the test program's run on the fake clock gives too; how
# long the second scan ran is the real clock's, so " at ... ms" is left out of the comparison. No
# error may be reported.
# usage: rebind_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
TWL_REBIND_FIXTURE_SENDS_INPUT=1
export TWL_REBIND_FIXTURE_SENDS_INPUT
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
[ "$status" -eq 0 ] || packed_game_fail "the run ended with $status"
mask='s/ at [0-9]* ms/ at _ ms/'
awk '/^Input: Binding scan started for player 0$/{started=1} started && /^(rebind|Input): /' "$work/run.log" |
    sed "$mask" >"$work/rebind.log"
sed "$mask" "$fixture/expected.log" >"$work/expected.log"
if ! diff -u "$work/expected.log" "$work/rebind.log"; then
    packed_game_fail "the logged lines differ from expected.log (above: - expected, + logged)"
fi
if grep -q "ERROR" "$work/run.log"; then
    packed_game_fail "the run reported an error"
fi
echo "the game rebound cancel to Q and the second scan timed out: $(wc -l <"$work/rebind.log") lines"
