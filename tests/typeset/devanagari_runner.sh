#!/bin/sh
# The Devanagari fixture played by the real runner, packed against the program's code manifest
# (the runner's entry, the fixture's events and the text library), windowed under SDL's offscreen
# driver until the game ends itself in its first frame (a headless run cannot draw the text, whose
# shader draw raises there): the packer bakes the Krutidev font from DejaVu Sans, and the glyph rows
# the fixture logs, with the library's lines, equal the golden file.
# usage: devanagari_runner.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"

packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
[ "$status" -eq 0 ] || packed_game_fail "the Devanagari run ended with $status"
if grep -q "ERROR" "$work/run.log"; then
    packed_game_fail "the Devanagari run reported an error"
fi
grep -E '^(devanagari: |Typeset)' "$work/run.log" >"$work/lines.log" || true
if ! diff -u "$fixture/expected.log" "$work/lines.log"; then
    packed_game_fail "the Devanagari run's lines differ from $fixture/expected.log (above: - expected, + logged)"
fi
echo "the runner drew the fixture's Hindi lines in the Krutidev font from the glyph rows of the golden file"
