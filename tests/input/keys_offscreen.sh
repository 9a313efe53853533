#!/bin/sh
# A packed game types through the system: the real runner, windowed under SDL's offscreen
# driver (GL on llvmpipe), runs the keys fixture, whose Step event posts key presses and releases
# onto SDL's own event queue with keyboard_key_press and keyboard_key_release. The main loop's
# message pump turns them into window messages, the input update merges them, and the next
# steps read them back through the checks, the built-in variables and the keyboard events; the
# game writes what it read to the save area and ends itself. Its results must match the fixture's
# expected.txt line for line, and the run must end with exit code 0.
# usage: keys_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results input_keys "$fixture"
echo "the game read back every key it sent: $(wc -l <"$results") lines"
