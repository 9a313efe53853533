#!/bin/sh
# A game whose description gives no lastInstanceId, played by the real runner windowed under SDL's
# offscreen driver: the instances its spawner creates take ids past the room's placed ones, live
# and draw themselves beside them. The results must be the expected ones.
# usage: spawn_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 120 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results spawn_game "$fixture"
echo "the created instances took ids of their own and drew: $(paste -sd' ' "$results")"
