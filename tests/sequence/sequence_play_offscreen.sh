#!/bin/sh
# A packed game whose room lists a sequence, played by the real runner windowed under SDL's
# offscreen driver: the sequence's instance track makes and moves an instance, which writes its
# place every step, and a probe writes each message broadcast it receives with event_data's
# entries; it ends itself after 40 steps. Its results must match expected.txt line for line.
# usage: sequence_play_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results sequence_play "$fixture"
echo "the room's sequence played: $(wc -l <"$results") lines"
