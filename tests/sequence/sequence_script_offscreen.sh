#!/bin/sh
# A packed game whose scripts reach sequences, played by the real runner windowed under SDL's
# offscreen driver. Its first room reads and writes the properties of every sequence object by
# name (the refusals' messages included) and asks the sequence built-ins; its second builds a
# sequence at run time, plays it on a layer, pauses, scrubs, reverses, finishes and restarts it
# and overrides its instance track's object, writing each step's getters, the instance's
# properties and the controlled instance's place. Its results must match expected.txt line for
# line, and the refused settings' warnings and layer_sequence_x's line for a tilemap must reach the
# output.
# usage: sequence_script_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results sequence_script "$fixture"
for warning in "Trying to set loopmode property of sequence to out-of-bounds value 3.000000" \
    "Trying to set loopmode property of sequence to out-of-bounds value -1.000000"; do
    grep -qxF "$warning" "$work/run.log" || packed_game_fail "the warning \"$warning\" is missing from the output"
done
grep -qxF "layer_sequence_x() - invalid sequence element specified" "$work/run.log" ||
    packed_game_fail "layer_sequence_x on a tilemap wrote no line"
echo "the sequences' scripts ran: $(wc -l <"$results") lines"
