#!/bin/sh
# A packed game draws and measures text end to end: the packer bakes the fixture's font from the
# system's DejaVu Sans, and the real runner runs it windowed under SDL's offscreen driver on
# llvmpipe; the game measures texts with the packed and the default font, draws a text and reads
# the screen back. Its results must match the fixture's expected.txt line for line, and the run
# must end with exit code 0.
# usage: text_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 120 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results text_game "$fixture"
echo "the text was measured and read back: $(wc -l <"$results") lines"
