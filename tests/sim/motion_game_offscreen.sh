#!/bin/sh
# A packed game plans motion through the real runner, windowed under SDL's offscreen driver: a
# grid blocked by wall instances, three walkers on grid routes (one with diagonals) followed with
# path_start, a potential-field seeker among moving blockers and a straight-line stepper stopped
# by the wall. Its log of places every fifth step and of the ends of the paths must match the
# golden log line for line, and the run must end with exit code 0. Frame 1 (the grid drawn at half
# alpha under the three routes, drawn where they lie and moved) must match frame1.pam within 2
# per channel.
# usage: motion_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> [folder]
# With a fifth argument the picture is also copied into that folder (a new reference).
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 120 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results motion_game "$fixture"
picture="$work/data/motion_game/frame1.rgba"
[ -f "$picture" ] || packed_game_fail "the game saved no frame"
packed_game_keep_picture "$picture" ${5+"$5/frame1.rgba"}
packed_game_compare_picture "$picture" "$fixture/frame1.pam" "frame 1"
echo "the movers kept to the golden log ($(wc -l <"$results") lines) and frame 1 to its reference"
