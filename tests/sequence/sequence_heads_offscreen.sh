#!/bin/sh
# A packed game of play heads that sequences move, played by the real runner windowed under SDL's
# offscreen driver: instances whose sprites' frames a play-once, a looping and a ping-pong sequence
# drive, each forward and backward, with their animation ends; two sprite elements of the
# ping-pong sprite, one backward; and sequence elements of each loop mode forward and backward
# with their heads, directions and finished flags. It ends itself after 24 steps. Its results must
# match expected.txt line for line.
# usage: sequence_heads_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results sequence_heads "$fixture"
echo "the heads were logged: $(wc -l <"$results") lines"
