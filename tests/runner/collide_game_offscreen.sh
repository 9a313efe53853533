#!/bin/sh
# A packed game collides moving instances with sprites through the real runner, windowed under
# SDL's offscreen driver: ships meet rocks and solid walls, every collision event writes a line
# naming its step and places, and after 70 steps the game answers a few collision queries. The
# lines must match the golden log in order (the order of the events is part of the game), and
# the run must end with exit code 0.
# usage: collide_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_pack "$pack" "$fixture" "$manifest" "$work/game.dat"

# Closing the video driver unloads Mesa before the leak check runs, so its allocations cannot be
# named: leaks are checked by the unit tests, which keep the driver loaded.
status=0
XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
    timeout 120 "$program" -game "$work/game.dat" >"$work/run.log" 2>&1 || status=$?
results="$work/data/collide_game/results.txt"
packed_game_check "$status" "$results" "$fixture/expected.txt"
echo "the collisions came in the golden order: $(wc -l <"$results") lines"
