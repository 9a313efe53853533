#!/bin/sh
# A packed game plays with gamepads: its native library (copied beside the data file by the
# packer) attaches SDL virtual pads inside the real runner, windowed under SDL's offscreen
# driver. The device-change messages of the main loop's pump find them, the system's
# asynchronous event tells the game of each, and the game presses, moves, vibrates, maps and
# unplugs them, reading everything back through the gamepad built-ins. Its results must match the
# fixture's expected.txt line for line, and the run must end with exit code 0.
# usage: gamepad_offscreen.sh <program> <pack> <code.manifest> <fixture folder> <library>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4 library=$5
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_with_library 60 "$program" "$pack" "$manifest" "$fixture" "$library" twlvirtualpads
results="$work/data/input_gamepad/results.txt"
packed_game_check "$status" "$results" "$fixture/expected.txt"
echo "the game heard of, read and lost its pads: $(wc -l <"$results") lines"
