#!/bin/sh
# A packed room's layer filters end to end: the real runner runs the effects fixture windowed
# under SDL's offscreen driver on llvmpipe (a single-layer invert filter with a stored parameter
# between plain layers, a whole-target greyscale effect layer above them, a layer whose effect a
# compiled constructor makes, a plain layer on top);
# the game saves its application surface, and the picture must match the fixture's reference
# image within 2 per channel. In its first step the game asks the layers for their effects and
# gives one an effect and takes it away; those answers must match the fixture's expected.txt.
# The game shows the debug overlay's rate line and frame bar, timed by the frame profiler's
# markers, over every frame; they are drawn on the window, outside the saved surface.
# usage: effects_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> [written picture]
# With a fifth argument the picture is also copied there (to make a new reference).
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
picture="$work/data/effects_game/frame.rgba"
packed_game_check_picture "$status" "$picture" "$fixture/reference.pam" ${5+"$5"}
packed_game_check_results effects_game "$fixture"
echo "the filtered room was drawn as its reference: $(wc -c <"$picture") bytes"
