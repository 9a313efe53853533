#!/bin/sh
# The layout fixture played by the real runner, packed against the program's code manifest (the
# runner's entry, the fixture's events and the text library), windowed under SDL's offscreen
# driver until the game ends itself at its first step: the packer bakes its font from DejaVu Sans,
# the fixture lays its six texts out through the generator's stages 1 to 8, and the lines of the
# library and the fixture equal the golden file.
# usage: layout_runner.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"

packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
[ "$status" -eq 0 ] || packed_game_fail "the layout run ended with $status"
if grep -q "ERROR" "$work/run.log"; then
    packed_game_fail "the layout run reported an error"
fi
grep -E '^(layout: |Typeset)' "$work/run.log" >"$work/lines.log" || true
if ! diff -u "$fixture/expected.log" "$work/lines.log"; then
    packed_game_fail "the layout run's lines differ from $fixture/expected.log (above: - expected, + logged)"
fi
echo "the runner laid the fixture's six texts out as the golden file says"
