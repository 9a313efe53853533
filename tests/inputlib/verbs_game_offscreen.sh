#!/bin/sh
# The verbs fixture played by the real runner, windowed under SDL's offscreen driver: packed
# against the program's code manifest with the tick fixture's native library beside the data file.
# First with -record, the game sending its clicks, long press, roll and Escape presses itself
# (TWL_VERBS_FIXTURE_SENDS_INPUT); then with -playback of that record, the game sending nothing,
# so the recorded frames alone press its verbs. What the game and the library log from the game's
# first line on must equal the fixture's expected.log in both runs. No error may be reported.
# usage: verbs_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> <tick library>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4 library=$5
. "$(dirname "$0")/../support/packed_game.sh"

check_run() {
    [ "$status" -eq 0 ] || packed_game_fail "the $1 run ended with $status"
    awk '/^verbs: /{started=1} started && /^(verbs|Input): /' "$work/run.log" >"$work/verbs.log"
    if ! diff -u "$fixture/expected.log" "$work/verbs.log"; then
        packed_game_fail "the $1 run's lines differ from expected.log (above: - expected, + logged)"
    fi
    if grep -q "ERROR" "$work/run.log"; then
        packed_game_fail "the $1 run reported an error"
    fi
}

mkdir "$work/game" "$work/out"
cp "$fixture"/game.json "$work/game/"
cp "$library" "$work/game/libtwltickinput.so"
packed_game_pack "$pack" "$work/game" "$manifest" "$work/out/game.dat"
packed_game_dir=$work
TWL_VERBS_FIXTURE_SENDS_INPUT=1
export TWL_VERBS_FIXTURE_SENDS_INPUT
packed_game_run_offscreen 60 "$program" -game "$work/out/game.dat" -record "$work/input.rec"
check_run recording
[ -s "$work/input.rec" ] || packed_game_fail "the recording run wrote no record"
unset TWL_VERBS_FIXTURE_SENDS_INPUT
packed_game_run_offscreen 60 "$program" -game "$work/out/game.dat" -playback "$work/input.rec"
check_run playback
echo "the recorded verbs run replayed the same: $(wc -l <"$work/verbs.log") lines"
