#!/bin/sh
# A packed game draws with a packed shader end to end: the real runner runs the shader fixture
# windowed under SDL's offscreen driver on llvmpipe; it builds a vertex buffer of a user format,
# draws it with the game's GLSL shader unfrozen and frozen, reading a pixel back each time, and
# asks about a shader that failed to compile. Its results must match the fixture's expected.txt
# line for line, and the run must end with exit code 0.
# usage: shader_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results shader_game "$fixture"
echo "the shaded draws were read back: $(wc -l <"$results") lines"
