#!/bin/sh
# A recorded run replays: the real runner, windowed under SDL's offscreen driver, runs the replay
# fixture with -record, the game sending itself a key through the system; then again with
# -playback of that file, the game sending nothing, so only the recorded frames can press the
# key. Both runs must write the fixture's expected lines and end with exit code 0; the dialogs
# the game asks, with no window to show them in, answer at once.
# usage: replay_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_pack "$pack" "$fixture" "$manifest" "$work/game.dat"

run() {
    packed_game_run_offscreen 60 "$program" -game "$work/game.dat" "$@"
}
check() {
    results="$work/data/input_replay/$1"
    if [ "$status" -ne 0 ] || [ ! -f "$results" ]; then
        echo "the $2 run ended with $status and wrote $( [ -f "$results" ] && echo results || echo no results ); its output:"
        cat "$work/run.log"
        exit 1
    fi
    if ! diff -u "$fixture/expected.txt" "$results"; then
        echo "the $2 run's results differ from $fixture/expected.txt (above: - expected, + written)"
        exit 1
    fi
}
run -record "$work/input.rec"
check results.txt recording
frames=$(( $(wc -c <"$work/input.rec") / 5146 ))
if [ "$frames" -lt 3 ] || [ $(( frames * 5146 )) -ne "$(wc -c <"$work/input.rec")" ]; then
    echo "the record file holds $(wc -c <"$work/input.rec") bytes, not three or more whole frames"
    exit 1
fi
run -playback "$work/input.rec"
check replayed.txt playback
echo "the recorded run of $frames frames replayed the same: $(wc -l <"$fixture/expected.txt") lines"
