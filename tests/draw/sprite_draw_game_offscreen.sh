#!/bin/sh
# A packed game's Draw event draws a strip sprite in every scripted form (plain, scaled, turned and
# blended, a part, stretched, four corner colours, tiled, itself, the direct entry), draws into a
# surface and that surface back, and draws shapes and text in a font of the game: the real runner
# runs it windowed under SDL's offscreen driver on llvmpipe (swap interval 0), the game saves the
# screen with screen_save in its third frame's Draw GUI End event, and the PNG, decoded here, must
# match the fixture's reference image within 2 per channel.
# usage: sprite_draw_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> [written picture]
# With a fifth argument the decoded picture is also copied there: the way a new reference is made
# (put a 96 x 64 RGB_ALPHA PAM header before it and look at it before committing it).
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_screen "$status" "$work/data/sprite_draw_game/frame.png" "$fixture/reference.pam" ${5+"$5"}
echo "the sprites, the surface, the shapes and the text were drawn as the reference"
