#!/bin/sh
# The extras fixture played by the real runner, packed against the program's code manifest,
# windowed under SDL's offscreen driver on llvmpipe until the game ends itself in frame 60: its
# "extras: " lines (the pointer, the region under it and every element's box each frame) equal the
# golden file's, and the screen it saved in frame 30 matches that frame's reference within 2 per
# channel.
# usage: extras_runner.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"

packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
[ "$status" -eq 0 ] || packed_game_fail "the extras run ended with $status"
if grep -q "ERROR" "$work/run.log"; then
    packed_game_fail "the extras run reported an error"
fi
grep -E '^extras: ' "$work/run.log" >"$work/lines.log" || true
if ! diff -u "$fixture/expected.log" "$work/lines.log"; then
    packed_game_fail "the extras run's lines differ from $fixture/expected.log (above: - expected, + logged)"
fi
packed_game_check_screen "$status" "$work/data/typeset_extras/frame_30.png" "$fixture/frame_30.pam"
echo "the runner drew the transformed texts and found the region under each point of the sweep"
