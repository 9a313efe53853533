#!/bin/sh
# A packed sprite game end to end: the pack command writes the sprites (one precise with an
# automatic box, one nine-slice) and a tile set from the fixture's PNG files, and the real runner
# runs the game windowed under SDL's offscreen driver on llvmpipe (or the driver
# SPRITE_GAME_VIDEO_DRIVER names). The instances that name the sprites write their sprites' facts
# and boxes, and a probe reads the screen inside the drawn sprites. Its results must match the
# fixture's expected.txt line for line, and the run must end with exit code 0.
# usage: sprite_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_video=${SPRITE_GAME_VIDEO_DRIVER:-offscreen}
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results sprite_game "$fixture"
echo "the sprites' facts and pixels were read back: $(wc -l <"$results") lines"
