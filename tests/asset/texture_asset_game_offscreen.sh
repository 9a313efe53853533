#!/bin/sh
# A packed game with three texture groups (one in the data file, one in a page file of its own, one
# without pages) run by the real runner windowed under SDL's offscreen driver on llvmpipe: its
# results must match expected.txt line for line; the output console must hold the in-file group's
# refusal to unload, no line for the unknown group name, grouped texture lines at debug level 1 and
# the "Group: None" lines only once level 2 is set. The saved first frame of the sprite made from a
# surface must decode to the surface's own pixels, and the strip of its three frames (the middle one
# a 4 x 6 part stretched to the sprite's 8 x 8) must hold them side by side, pixel for pixel.
# usage: texture_asset_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results texture_asset_game "$fixture"

log=$work/run.log
grep -q "TextureLoadManager::UnloadGroup(): Texture group default is in WAD and can't be unloaded" "$log" ||
    packed_game_fail "unloading the in-file group logged no refusal"
if grep -q "nowhere" "$log"; then
    packed_game_fail "listing an unknown group logged a line"
fi
awk '
    /^level 1$/ { level = 1 }
    /^level 2$/ { level = 2 }
    /^Texture (unpacked|flushed) - Group: "/ { if (level == 1) grouped++ }
    /^Texture (unpacked|flushed) - Group: None/ { if (level == 1) early++; if (level == 2) none++ }
    END { exit !(grouped > 0 && early == 0 && none > 0) }' "$log" ||
    packed_game_fail "the texture debug lines do not follow their levels"

saved=$work/data/texture_asset_game
for picture in frame strip; do
    packed_game_png_to_rgba "$saved/$picture.png" "$work/$picture.rgba" ||
        packed_game_fail "$picture.png is not a PNG of 8-bit channels"
done
python3 - "$saved/surface.rgba" "$work/frame.rgba" "$work/strip.rgba" <<'CHECK' || packed_game_fail "the saved sprite differs from the surface"
import sys
surface, frame, strip = (open(name, "rb").read() for name in sys.argv[1:4])
side = 8
assert len(surface) >= side * side * 4, "the surface dump is short"
surface = surface[:side * side * 4]
assert len({surface[i:i + 4] for i in range(0, len(surface), 4)}) == 3, "the surface does not hold its three colours"
assert frame == surface, "the first frame's PNG differs from the surface"
def pixel(x, y):
    return surface[(y * side + x) * 4:(y * side + x) * 4 + 4]
# The middle frame: the 4 x 6 part at (2, 1), stretched to 8 x 8 by nearest pixel.
frames = [lambda x, y: pixel(x, y), lambda x, y: pixel(2 + 4 * x // side, 1 + 6 * y // side), lambda x, y: pixel(x, y)]
expected = b"".join(frames[x // side](x % side, y) for y in range(side) for x in range(3 * side))
assert strip == expected, "the strip differs from its frames side by side"
CHECK
echo "the texture groups answered and the saved sprite matches its surface: $(wc -l <"$results") results"
