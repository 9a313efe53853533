#!/bin/sh
# Physics end to end: the real runner plays the physics fixture windowed under SDL's offscreen
# driver: a room with a physics world (scale 0.1, gravity 10), a static floor, ten boxes and ten
# balls from the objects' physics properties, a motor wheel, a slider, two welded boxes, a chain
# on distance joints and a sensor. Its log of the boxes' first floor contacts (points and first
# point), of the sensor's events and of every body's position and angle at steps 60, 120 and 240
# must equal the golden log, and frame 120 (the world's debug view over the room) its reference
# within 2 per channel.
# usage: physics_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> [folder]
# With a fifth argument the picture is also copied into that folder (a new reference).
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 120 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results physics_game "$fixture"
picture="$work/data/physics_game/frame120.rgba"
[ -f "$picture" ] || packed_game_fail "the game saved no frame"
packed_game_keep_picture "$picture" ${5+"$5/frame120.rgba"}
packed_game_compare_picture "$picture" "$fixture/frame120.pam" "frame 120"
echo "the bodies kept to the golden log ($(wc -l <"$results") lines) and frame 120 to its reference"
