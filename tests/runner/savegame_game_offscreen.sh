#!/bin/sh
# A saved game outlives its process: the real runner runs the saved-game fixture twice, windowed
# under SDL's offscreen driver on llvmpipe, with one save area. The first run saves the game
# (layers, the view's camera, a persistent room, instances with variables); the second loads it.
# Both runs' frames must match the fixture's reference image within 2 per channel, and each other;
# their dumps of the instances, the camera and the layer, and of the persistent room, must be equal.
# usage: savegame_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> [written picture]
# With a fifth argument the first run's picture is also copied there (to make a new reference).
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_pack "$pack" "$fixture" "$manifest" "$work/game.dat"
area="$work/data/savegame_game"

run() {
    packed_game_run_offscreen 60 "$program" -game "$work/game.dat"
    [ "$status" -eq 0 ] || packed_game_fail "the $1 run ended with $status"
    for kind in frame.rgba play.txt hub.txt; do
        [ -f "$area/$1_$kind" ] || packed_game_fail "the $1 run wrote no $kind"
    done
}
run first
[ -f "$area/e2e.sav" ] || packed_game_fail "the first run saved no game"
run second
packed_game_keep_picture "$area/first_frame.rgba" ${5+"$5"}

for kind in play.txt hub.txt; do
    if ! diff -u "$area/first_$kind" "$area/second_$kind"; then
        packed_game_fail "the loaded game's $kind differs from the saved one's (- saved, + loaded)"
    fi
done
# The persistent room came back with the first run's marks, not the second run's fresh room.
grep -q '^30 10 7 hub$' "$area/second_hub.txt" || packed_game_fail "the persistent room was not restored"
for frame in "$area/first_frame.rgba" "$area/second_frame.rgba"; do
    packed_game_compare_picture "$frame" "$fixture/reference.pam" "$frame"
done
echo "the loaded game matches the saved one: $(cat "$area/second_play.txt" | tr '\n' '|')"
