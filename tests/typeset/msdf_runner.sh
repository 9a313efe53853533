#!/bin/sh
# The MSDF fixture played by the real runner, packed against the program's code manifest (the
# packer writes the distance-field font's description beside the data file), windowed under SDL's
# offscreen driver on llvmpipe until the game ends itself in frame 2: its "msdf: " lines equal the
# golden file, and the screen it saved in frame 2 matches the reference within 2 per channel, the
# same picture the GL test program compares.
# usage: msdf_runner.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"

packed_game_dir=$work packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
[ "$status" -eq 0 ] || packed_game_fail "the MSDF run ended with $status"
if grep -q "ERROR" "$work/run.log"; then
    packed_game_fail "the MSDF run reported an error"
fi
grep -E '^msdf: ' "$work/run.log" >"$work/lines.log" || true
if ! diff -u "$fixture/expected.log" "$work/lines.log"; then
    packed_game_fail "the MSDF run's lines differ from $fixture/expected.log (above: - expected, + logged)"
fi
packed_game_check_screen "$status" "$work/data/typeset_msdf/frame_2.png" "$fixture/frame_2.pam"
echo "the runner drew the distance-field font at three scales, with its effects, beside a sprite font and a superfont"
