#!/bin/sh
# A packed game draws end to end: the real runner runs the draw fixture windowed under SDL's
# offscreen driver on llvmpipe (or the driver DRAW_GAME_VIDEO_DRIVER names, x11 on an X server of
# its own); its first step clears the screen and draws over it, reading the pixels back, the next
# room reads the draw state that persisted and the window built-ins, and the last asks for an
# 800 x 600 window and reads its size once the change's countdown has run out. Its results must
# match the fixture's expected.txt line for line, and the run must end with exit code 0.
# usage: draw_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_pack "$pack" "$fixture" "$manifest" "$work/game.dat"

# Closing the video driver unloads Mesa before the leak check runs, so its allocations cannot be
# named: leaks are checked by the unit tests, which keep the driver loaded.
status=0
XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=${DRAW_GAME_VIDEO_DRIVER:-offscreen} SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
    timeout 60 "$program" -game "$work/game.dat" >"$work/run.log" 2>&1 || status=$?
results="$work/data/draw_game/results.txt"
packed_game_check "$status" "$results" "$fixture/expected.txt"
echo "the draws were read back: $(wc -l <"$results") lines"
