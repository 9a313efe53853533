#!/bin/sh
# A packed game is played with a mouse and a touch screen: its native library (copied beside the
# data file by the packer) puts mouse and finger events on SDL's queue inside the real runner,
# windowed under SDL's offscreen driver. The main loop's pump turns them into window messages,
# the input update merges them, and the gesture step recognises taps, a double tap, drags with
# and without a flick, a pinch and a rotation, raising the gesture events the game logs. Its
# results must match the fixture's expected.txt line for line, and the run must end with 0.
# usage: gesture_offscreen.sh <program> <pack> <code.manifest> <fixture folder> <library>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4 library=$5
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_with_library 90 "$program" "$pack" "$manifest" "$fixture" "$library" twlvirtualtouch
results="$work/data/input_gesture/results.txt"
packed_game_check "$status" "$results" "$fixture/expected.txt"
echo "the game recognised every gesture it played: $(wc -l <"$results") lines"
