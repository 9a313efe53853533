#!/bin/sh
# The start-up fixture played by the real runner: packed against the program's code manifest (the
# runner's entry, the fixture's events and the input library) and run windowed under SDL's
# offscreen driver until the game ends itself at its 30th step. What it logs of its first three
# frames must equal the fixture's expected.log line for line (the test program's run on the fake
# clock gives the same); the library's banner must come once and no error at all.
# usage: init_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
[ "$status" -eq 0 ] || packed_game_fail "the run ended with $status"
grep '^init: ' "$work/run.log" >"$work/init.log" || true
if ! cmp -s "$work/init.log" "$fixture/expected.log"; then
    diff "$fixture/expected.log" "$work/init.log" || true
    packed_game_fail "the game's lines differ from expected.log"
fi
banners=$(grep -c '^Input: Welcome to the input library, version 5\.3\.1, 2022-12-26$' "$work/run.log" || true)
[ "$banners" -eq 1 ] || packed_game_fail "the library's banner came $banners times"
if grep -q "ERROR" "$work/run.log"; then
    packed_game_fail "the run reported an error"
fi
echo "the library started once and ticked in the time-source stage: $(wc -l <"$work/init.log") lines"
