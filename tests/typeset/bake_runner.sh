#!/bin/sh
# The bake fixture played by the real runner, packed against the program's code manifest,
# windowed under SDL's offscreen driver on llvmpipe until the game ends itself in frame 4: its
# "bake: " lines equal the golden file, and the screens it saved in frames 2 and 4 match the
# references within 2 per channel, the same pictures the GL test program compares: the lines'
# part, left of the baked sprite (where the glyphs lie on the sprite follows the order the font's
# glyphs were loaded in, which is the order of a struct's members and differs between programs).
# usage: bake_runner.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"

packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
[ "$status" -eq 0 ] || packed_game_fail "the bake run ended with $status"
if grep -q "ERROR" "$work/run.log"; then
    packed_game_fail "the bake run reported an error"
fi
grep -E '^bake: ' "$work/run.log" >"$work/lines.log" || true
if ! diff -u "$fixture/expected.log" "$work/lines.log"; then
    packed_game_fail "the bake run's lines differ from $fixture/expected.log (above: - expected, + logged)"
fi
for frame in 2 4; do
    png="$work/data/typeset_bake/frame_$frame.png"
    [ -f "$png" ] || packed_game_fail "the game saved no screen in frame $frame"
    packed_game_png_to_rgba "$png" "$work/screen.rgba" || packed_game_fail "the saved screen is not a PNG of 8-bit channels"
    python3 - "$work/screen.rgba" "$work/lines.rgba" <<'CROP'
import sys
# The screen is 500 x 256; the lines' part is its 236 left columns.
width, height, kept = 500, 256, 236
screen = open(sys.argv[1], "rb").read()
open(sys.argv[2], "wb").write(b"".join(screen[(y * width) * 4:(y * width + kept) * 4] for y in range(height)))
CROP
    packed_game_compare_picture "$work/lines.rgba" "$fixture/frame_$frame.pam" "the screen of frame $frame"
done
echo "the runner baked the four fonts, drew a line in each, and drew nothing for the deleted one"
