#!/bin/sh
# The parser fixture played by the real runner, packed against the program's code manifest (the
# runner's entry, the fixture's events and the text library): headless, then windowed under SDL's
# offscreen driver until its first step ends the game. Both times the rows the fixture logs for
# its texts, and the library's lines, equal the golden file, and no error is reported.
# usage: parser_runner.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"

# check_lines <what>: the run ended with 0, reported no error, and logged the golden lines.
check_lines() {
    [ "$status" -eq 0 ] || packed_game_fail "the $1 run ended with $status"
    if grep -q "ERROR" "$work/run.log"; then
        packed_game_fail "the $1 run reported an error"
    fi
    grep -E '^(parser: |Typeset)' "$work/run.log" >"$work/lines.log" || true
    if ! diff -u "$fixture/expected.log" "$work/lines.log"; then
        packed_game_fail "the $1 run's lines differ from $fixture/expected.log (above: - expected, + logged)"
    fi
}

packed_game_play_headless "$program" "$pack" "$manifest" "$fixture"
check_lines headless
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
check_lines windowed
echo "the runner laid the fixture's texts out into the rows of the golden file, headless and windowed"
