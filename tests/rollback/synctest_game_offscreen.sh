#!/bin/sh
# The sync-test fixture game played twice by the real runner, windowed under SDL's offscreen
# driver: two managed players moved by their inputs and random steps, every frame run twice by
# the sync-test back end, a room change inside a frame. Its log (the preference events, the
# players made, the start events, the players' places every 30 frames) must match the golden log
# line for line, both runs must write the same log, end with exit code 0 (a frame whose second run
# differs would end it with 71). Then with -single, a single-player game of the same players that
# is left at frame 450 and runs on without rollback: its own golden log, and the reset printed
# once. Last with -mismatch, whose steps read a count no state holds from frame 40 on: the run
# ends with 71 at the state after that frame, with both states summed up and the diff naming the
# variable.
# usage: synctest_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
# A frame that does not run the same twice ends the run with 71.
export rollback_synctest_fatal=1
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 120 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results synctest_game "$fixture"
if grep "does not match" "$work/run.log"; then
    packed_game_fail "the sync test found a frame that did not run the same twice"
fi
grep -q "Starting in local synctest mode, all events will fire twice." "$work/run.log" ||
    packed_game_fail "the game did not start a sync test"
cp "$results" "$work/first.txt"
rm -rf "$work/data"
packed_game_run_offscreen 120 "$program" -game "$work/game.dat"
packed_game_check_results synctest_game "$fixture"
cmp "$work/first.txt" "$results" || packed_game_fail "the second run wrote another log"
rm -rf "$work/data"
packed_game_run_offscreen 120 "$program" -game "$work/game.dat" -single
packed_game_check "$status" "$results" "$fixture/expected_single.txt"
[ "$(grep -c "Resetting the game state" "$work/run.log")" -eq 1 ] || packed_game_fail "the game was not reset once"
grep -q "Starting in single player mode." "$work/run.log" || packed_game_fail "the game did not start a single player"
rm -rf "$work/data"
packed_game_run_offscreen 120 "$program" -game "$work/game.dat" -mismatch
[ "$status" -eq 71 ] || packed_game_fail "the mismatch run ended with $status, not 71"
[ "$(grep -c "^\*\* state summary \*\*$" "$work/run.log")" -eq 2 ] || packed_game_fail "the states were not summed up twice"
for line in "current frame: 41" "Instance 0 (obj_player) diff in varMap.drift: 161.000000 163.000000" \
    "Instance 1 (obj_player) diff in varMap.drift: 162.000000 164.000000" \
    "Checksum for frame 41 does not match saved (340157683 != 3422905459)"; do
    grep -qxF "$line" "$work/run.log" || packed_game_fail "the mismatch run did not print \"$line\""
done
if grep -q "^frame 60 " "$work/run.log"; then
    packed_game_fail "the mismatch run went on past the frame it mismatched"
fi
echo "both sync-test runs kept to the golden log ($(wc -l <"$fixture/expected.txt") lines) with every frame run twice" \
    "alike, the single-player run to its own ($(wc -l <"$fixture/expected_single.txt") lines), and the mismatch" \
    "run ended with 71 at frame 41"
