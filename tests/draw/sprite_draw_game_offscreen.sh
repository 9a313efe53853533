#!/bin/sh
# A packed game's Draw event draws a strip sprite in every scripted form (plain, scaled, turned and
# blended, a part, stretched, four corner colours, tiled, itself, the direct entry): the real runner
# runs it windowed under SDL's offscreen driver on llvmpipe, the game saves its application surface
# on its fourth step, and the picture must match the fixture's reference image within 2 per channel.
# usage: sprite_draw_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> [written picture]
# With a fifth argument the picture is also copied there: the way a new reference is made (turn it
# into reference.pam with a 64 x 48 RGB_ALPHA header and look at it before committing it).
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
picture="$work/data/sprite_draw_game/frame.rgba"
packed_game_check_picture "$status" "$picture" "$fixture/reference.pam" ${5+"$5"}
echo "the sprites were drawn as the reference: $(wc -c <"$picture") bytes"
