#!/bin/sh
# A packed game draws end to end: the real runner runs the draw fixture windowed under SDL's
# offscreen driver on llvmpipe (or the driver DRAW_GAME_VIDEO_DRIVER names, x11 on an X server of
# its own); its first step clears the screen and draws over it, reading the pixels back, the next
# room reads the draw state that persisted and the window built-ins, and the last asks for an
# 800 x 600 window and reads its size once the change's countdown has run out. Its results must
# match the fixture's expected.txt line for line, and the run must end with exit code 0.
# usage: draw_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_video=${DRAW_GAME_VIDEO_DRIVER:-offscreen}
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results draw_game "$fixture"
echo "the draws were read back: $(wc -l <"$results") lines"
