#!/bin/sh
# A packed game's Draw event draws a strip sprite in every scripted form (plain, scaled, turned and
# blended, a part, stretched, four corner colours, tiled, itself, the direct entry): the real runner
# runs it windowed under SDL's offscreen driver on llvmpipe, the game saves its application surface
# on its fourth step, and the picture must match the fixture's reference image within 2 per channel.
# usage: sprite_draw_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> [written picture]
# With a fifth argument the picture is also copied there: the way a new reference is made (turn it
# into reference.pam with a 64 x 48 RGB_ALPHA header and look at it before committing it).
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_pack "$pack" "$fixture" "$manifest" "$work/game.dat"

# Closing the video driver unloads Mesa before the leak check runs, so its allocations cannot be
# named: leaks are checked by the unit tests, which keep the driver loaded.
status=0
XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
    timeout 60 "$program" -game "$work/game.dat" >"$work/run.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || packed_game_fail "the run ended with $status"
picture="$work/data/sprite_draw_game/frame.rgba"
[ -f "$picture" ] || packed_game_fail "the game saved no picture"
[ $# -ge 5 ] && cp "$picture" "$5"
packed_game_compare_picture "$picture" "$fixture/reference.pam"
echo "the sprites were drawn as the reference: $(wc -c <"$picture") bytes"
