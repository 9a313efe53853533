#!/bin/sh
# A packed game plays an Ogg sound from an audio group through the real runner, windowed under
# SDL's offscreen video driver and its dummy audio driver: the clip (made now by the clip maker)
# goes into audiogroup1.dat beside the data file; the game loads the group, plays the sound when
# the load event comes, waits for its track position to move and for its end, unloads the group
# and loads it again. Its lines must match the golden log. The audio panel of the debug overlay
# ("-audiodebug") is drawn over every frame of the run, the streaming voice among its rows.
# usage: ogg_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> <clip maker>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4 maker=$5
. "$(dirname "$0")/../support/packed_game.sh"
cp -r "$fixture" "$work/fixture"
mkdir -p "$work/game"
"$maker" "$work/fixture/music.ogg"
packed_game_pack "$pack" "$work/fixture" "$manifest" "$work/game/game.dat"
[ -f "$work/game/audiogroup1.dat" ] || packed_game_fail "the packer wrote no audiogroup1.dat"
packed_game_dir="$work/game" packed_game_run_offscreen 120 "$program" -audiodebug -game "$work/game/game.dat"
packed_game_check_results ogg_game "$fixture"
grep -q "Audio group 1 -> Unloaded" "$work/run.log" || packed_game_fail "the group was never unloaded"
echo "the Ogg sound of audio group 1 played: $(wc -l <"$results") lines"
