#!/bin/sh
# A packed room is drawn layer by layer through its two views: the real runner runs the layer fixture
# windowed under SDL's offscreen driver on llvmpipe; the game saves itself, moves its tilemap away and
# loads the saved game, then saves its application surface a few frames later, and the picture
# must match the fixture's reference image within 2 per channel.
# usage: layer_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> [written picture]
# With a fifth argument the picture is also copied there (to make a new reference).
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
picture="$work/data/layer_game/frame.rgba"
packed_game_check_picture "$status" "$picture" "$fixture/reference.pam" ${5+"$5"}
[ -f "$work/data/layer_game/layers.sav" ] || packed_game_fail "the game saved no game"
echo "the room was drawn as its reference: $(wc -c <"$picture") bytes"
