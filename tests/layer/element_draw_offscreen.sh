#!/bin/sh
# Layer elements drawn by the real runner: background elements tiled, scaled and stretched with
# blend and alpha, a turned and tinted sprite element, legacy tile regions (a negative one draws
# nothing), draw_tilemap of a moved, hidden map with mirrored, flipped and turned cells, and
# draw_tile of an animated tile at frames 7 and -1. The fixture runs windowed under SDL's
# offscreen driver on llvmpipe and saves the screen with screen_save in its third frame's Draw
# GUI End event; the PNG, decoded here, must match the reference within 2 per channel.
# usage: element_draw_offscreen.sh <program> <pack> <code.manifest> <fixture folder> [written picture]
# With a fifth argument the decoded picture (R, G, B, A bytes) is also copied there; a new
# reference is its bytes behind a PAM header (96 x 64, depth 4, RGB_ALPHA), checked by eye.
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_screen "$status" "$work/data/element_draw/frame.png" "$fixture/reference.pam" ${5+"$5"}
echo "the elements were drawn as their reference"
