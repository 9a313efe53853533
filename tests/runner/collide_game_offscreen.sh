#!/bin/sh
# A packed game collides moving instances with sprites through the real runner, windowed under
# SDL's offscreen driver: ships meet rocks and solid walls, two overlapping buoys that never move
# meet again every step (the second of each step's pair looks first in the next), a standing
# blinker whose animated precise mask reaches a post only in its second frame meets it every other
# step (it looks again each step though nothing moves), every collision event writes a line
# naming its step and places, and after 70 steps the game answers a few collision queries. The
# lines must match the golden log in order (the order of the events is part of the game), and the
# run must end with exit code 0.
# usage: collide_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 120 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results collide_game "$fixture"
echo "the collisions came in the golden order: $(wc -l <"$results") lines"
