#!/bin/sh
# A packed room whose script paints tiles into a tilemap and changes a background element:
# the real runner runs the fixture windowed under SDL's offscreen driver on llvmpipe; the game
# saves its application surface a few frames later, and the picture
# must match the fixture's reference image within 2 per channel.
# usage: element_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> [written picture]
# With a fifth argument the picture is also copied there (to make a new reference).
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
picture="$work/data/element_game/frame.rgba"
[ -f "$picture" ] || packed_game_fail "the game saved no picture"

[ $# -ge 5 ] && cp "$picture" "$5"
# The reference is a PAM image: its header ends at the line ENDHDR.
header=$(grep -a -n -m1 '^ENDHDR$' "$fixture/reference.pam" | cut -d: -f1)
tail -n +"$((header + 1))" "$fixture/reference.pam" | od -An -v -tu1 -w1 >"$work/expected.txt"
od -An -v -tu1 -w1 "$picture" >"$work/written.txt"
[ "$(wc -l <"$work/expected.txt")" -eq "$(wc -l <"$work/written.txt")" ] ||
    packed_game_fail "the picture has $(wc -c <"$picture") bytes, the reference $(wc -l <"$work/expected.txt")"
if ! paste "$work/expected.txt" "$work/written.txt" | awk '
    { d = $1 - $2; if (d < 0) d = -d; if (d > 2) { bad++; if (bad <= 5) printf "byte %d: %d, expected %d\n", NR - 1, $2, $1 } }
    END { if (bad) { printf "%d bytes differ by more than 2\n", bad; exit 1 } }'; then
    packed_game_fail "the picture differs from the reference"
fi
echo "the room was drawn as its reference: $(wc -c <"$picture") bytes"
