#!/bin/sh
# A packed game draws with a packed shader end to end: the real runner runs the shader fixture
# windowed under SDL's offscreen driver on llvmpipe. In its first step the game builds a vertex
# buffer of a user format, draws it with the game's GLSL shader unfrozen and frozen, reading a
# pixel back each time, and asks about a shader that failed to compile: its results must match
# the fixture's expected.txt line for line. Its Draw event draws user-format quads through the
# frame's draw pass (unfrozen and frozen with the game's shader, and one written while release
# mode was on with the built-in shaders); the screen it saves in its third frame must match the
# fixture's reference image within 2 per channel, and the run must end with exit code 0.
# usage: shader_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> [written picture]
# With a fifth argument the decoded picture is also copied there: the way a new reference is made
# (put a 64 x 48 RGB_ALPHA PAM header before it and look at it before committing it).
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results shader_game "$fixture"
packed_game_check_screen "$status" "$work/data/shader_game/frame.png" "$fixture/reference.pam" ${5+"$5"}
echo "the shaded draws were read back ($(wc -l <"$results") lines) and drawn as the reference"
