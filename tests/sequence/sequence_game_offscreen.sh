#!/bin/sh
# A packed game whose sprites' frames sequences drive, played by the real runner windowed under
# SDL's offscreen driver: each animated instance writes its image_index every step (stretched keys
# and a gap in a loop, a ping-pong counted per second that turns at each end), and the probe
# writes the room's sequence as an asset, the "Sequence" layer of the room's list and a
# sequence-backed sprite element's index; it ends itself after 120 steps. Its results must match
# expected.txt line for line.
# usage: sequence_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results sequence_game "$fixture"
echo "the sequence-driven frames were logged: $(wc -l <"$results") lines"
