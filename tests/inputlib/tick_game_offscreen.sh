#!/bin/sh
# The tick fixture played by the real runner: packed against the program's code manifest (the
# runner's entry, the fixture's events and the input library), with its native library copied
# beside the data file by the packer, run windowed under SDL's offscreen driver, the game sending
# its own input (TWL_TICK_FIXTURE_SENDS_INPUT) until it ends itself at its 120th step. What it and
# the library log from its first line on must equal the fixture's expected.log, which the test
# program's run on the fake clock gives too; the times the real clock decides (how long the
# hot-swap waits after player 0's sources change, the trace of a hand-over) are left out of the
# comparison. No error may be reported.
# usage: tick_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> <tick library>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4 library=$5
. "$(dirname "$0")/../support/packed_game.sh"
TWL_TICK_FIXTURE_SENDS_INPUT=1
export TWL_TICK_FIXTURE_SENDS_INPUT
packed_game_play_with_library 60 "$program" "$pack" "$manifest" "$fixture" "$library" twltickinput
[ "$status" -eq 0 ] || packed_game_fail "the run ended with $status"
mask='s/ at [0-9]* ms/ at _ ms/'
awk '/^tick: /{started=1} started && /^(tick|Input): /' "$work/run.log" | sed "$mask" >"$work/tick.log"
sed "$mask" "$fixture/expected.log" >"$work/expected.log"
if ! diff -u "$work/expected.log" "$work/tick.log"; then
    packed_game_fail "the logged lines differ from expected.log (above: - expected, + logged)"
fi
if grep -q "ERROR" "$work/run.log"; then
    packed_game_fail "the run reported an error"
fi
echo "the library ticked the game's input into its verbs: $(wc -l <"$work/tick.log") lines"
