#!/bin/sh
# Packed skeleton and vector sprites are drawn: the real runner runs the skeleton drawing fixture
# windowed under SDL's offscreen driver on llvmpipe; the game saves its application surface after
# the first frame, and the picture must match the fixture's reference image within 2 per channel.
# usage: skeleton_draw_offscreen.sh <program> <pack> <code.manifest> <fixture folder> [written picture]
# With a fifth argument the picture is also copied there (to make a new reference).
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
picture="$work/data/skeleton_draw/frame.rgba"
packed_game_check_picture "$status" "$picture" "$fixture/reference.pam" ${5+"$5"}
echo "the skeletons and the vector sprite were drawn as their reference: $(wc -c <"$picture") bytes"
