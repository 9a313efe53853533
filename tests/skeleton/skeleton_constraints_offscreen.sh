#!/bin/sh
# Packed skeletons with IK, transform (world and local) and path constraints are drawn at mixes
# 0, 0.5 and 1 and along an animation of their mixes: the real runner runs the fixture windowed
# under SDL's offscreen driver on llvmpipe; the game saves its application surface after its
# third step, and the picture must match the fixture's reference image within 2 per channel.
# usage: skeleton_constraints_offscreen.sh <program> <pack> <code.manifest> <fixture folder> [written picture]
# With a fifth argument the picture is also copied there (to make a new reference).
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
picture="$work/data/skeleton_constraints/frame.rgba"
packed_game_check_picture "$status" "$picture" "$fixture/reference.pam" ${5+"$5"}
echo "the constrained skeletons were drawn as their reference: $(wc -c <"$picture") bytes"
