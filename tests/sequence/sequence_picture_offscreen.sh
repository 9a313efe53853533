#!/bin/sh
# A packed game of four sequence elements, played by the real runner windowed under SDL's
# offscreen driver on llvmpipe: three on an assets layer (graphic tracks keyed constant, linear
# and by a curve, and a wrapped, tinted text; a nested sequence at twice its parent's speed on a
# ping-pong element of its own place, scale and angle; a circle masking a striped subject and a
# text) and the room's own, which steers an instance, broadcasts messages, calls a moment
# function and overrides its step events; the ping-pong element's and the room's audio tracks play
# voices, started again when a head turns and stopped when the room's sequence finishes. The game
# saves frames 1, 20 and 45 of its application surface, each of which must match its reference
# within 2 per channel, and its log must equal the fixture's expected.txt.
# usage: sequence_picture_offscreen.sh <program> <pack> <code.manifest> <fixture folder> [folder]
# With a fifth argument the three pictures are also copied into that folder (new references).
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results sequence_picture "$fixture"
packed_game_check_frames sequence_picture "$fixture" "${5-}" 1 20 45
echo "frames 1, 20 and 45 were drawn as their references, and the log as expected.txt"
