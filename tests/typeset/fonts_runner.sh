#!/bin/sh
# The fonts fixture played by the real runner, packed against the program's code manifest (the
# runner's entry, the fixture's events and the text library), headless: the packer bakes its fonts
# from DejaVu Sans, the library's start-up sweep loads the accepted ones and the fixture's instance
# logs what it made of them; the lines of the library and the fixture equal the golden file. Then
# the second fixture, whose MSDF tag stands on a font asset: the sweep stops start-up with the
# library's error naming it.
# usage: fonts_runner.sh <program> <pack> <code.manifest> <fixture folder> <msdf fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4 msdf=$5
. "$(dirname "$0")/../support/packed_game.sh"

packed_game_play_headless "$program" "$pack" "$manifest" "$fixture"
[ "$status" -eq 0 ] || packed_game_fail "the fonts run ended with $status"
if grep -q "ERROR" "$work/run.log"; then
    packed_game_fail "the fonts run reported an error"
fi
grep -E '^(fonts: |Typeset)' "$work/run.log" >"$work/lines.log" || true
if ! diff -u "$fixture/expected.log" "$work/lines.log"; then
    packed_game_fail "the fonts run's lines differ from $fixture/expected.log (above: - expected, + logged)"
fi

packed_game_play_headless "$program" "$pack" "$manifest" "$msdf"
[ "$status" -ne 0 ] || packed_game_fail "the MSDF-tag run ended with 0"
grep -q '^Typeset 8\.2\.0: "typeset msdf" tag should only be applied to sprite assets ("fnt_tagged" had the tag)$' \
    "$work/run.log" || packed_game_fail "the MSDF-tag run did not stop with the library's error"
echo "the runner's start-up loaded the project's fonts as the golden file says, and refused an MSDF tag on a font"
