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
packed_game_pack "$pack" "$fixture" "$manifest" "$work/game.dat"

# Closing the video driver unloads Mesa before the leak check runs, so its allocations cannot be
# named: leaks are checked by the unit tests, which keep the driver loaded.
status=0
XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
    timeout 60 "$program" -game "$work/game.dat" >"$work/run.log" 2>&1 || status=$?
results="$work/data/shader_game/results.txt"
packed_game_check "$status" "$results" "$fixture/expected.txt"
echo "the shaded draws were read back: $(wc -l <"$results") lines"
