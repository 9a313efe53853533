#!/bin/sh
# The pages fixture played by the real runner, packed against the program's code manifest (the
# runner's entry, the fixture's events and the text library), windowed under SDL's offscreen
# driver on llvmpipe until the game ends itself in frame 7: the fixture's lines equal the golden
# file's, and the screen it saved in frame 3 matches the reference within 2 per channel.
# usage: pages_runner.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"

packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
[ "$status" -eq 0 ] || packed_game_fail "the pages run ended with $status"
if grep -q "ERROR" "$work/run.log"; then
    packed_game_fail "the pages run reported an error"
fi
grep -E '^pages: ' "$work/run.log" >"$work/lines.log" || true
grep -E '^pages: ' "$fixture/expected.log" >"$work/expected.log"
if ! diff -u "$work/expected.log" "$work/lines.log"; then
    packed_game_fail "the pages run's lines differ from $fixture/expected.log (above: - expected, + logged)"
fi
packed_game_check_screen "$status" "$work/data/typeset_pages/frame.png" "$fixture/reference.pam"
echo "the runner drew the page batched, then frozen, and its collector deleted the buffer"
