#!/bin/sh
# A packed room whose script paints tiles into a tilemap and changes a background element:
# the real runner runs the fixture windowed under SDL's offscreen driver on llvmpipe; the game
# saves its application surface a few frames later, and the picture
# must match the fixture's reference image within 2 per channel.
# usage: element_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> [written picture]
# With a fifth argument the picture is also copied there (to make a new reference).
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
picture="$work/data/element_game/frame.rgba"
packed_game_check_picture "$status" "$picture" "$fixture/reference.pam" ${5+"$5"}
echo "the room was drawn as its reference: $(wc -c <"$picture") bytes"
