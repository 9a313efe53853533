#!/bin/sh
# A bytecode game of operators and variable accesses, packed from its listing without a code
# manifest and played by the shipped runner, windowed under SDL's offscreen driver: each case shows
# "ops: <case> = " and its value's text (strings added, numbers of each width, int32 overflow,
# string repetition, division, rem and mod, shifts, not and neg, typed comparisons with the
# epsilon, conversions, self, global, static, instance, stack-top, element and argument
# variables, and an indexed built-in global (background_xscale[1]) stored and read); those lines
# must be the golden log's, in order, and the game ends itself with exit code 0.
# usage: bytecode_ops_offscreen.sh <runner> <pack> <fixture folder>
set -eu
program=$1 pack=$2 fixture=$3
. "$(dirname "$0")/../support/packed_game.sh"
"$pack" "$fixture" -o "$work/game.dat" >/dev/null
packed_game_run_offscreen 60 "$program" -game "$work/game.dat"
[ "$status" -eq 0 ] || packed_game_fail "the run ended with $status"
if grep -q "ERROR\|Data file error" "$work/run.log"; then
    packed_game_fail "the run reported an error"
fi
grep '^ops: ' "$work/run.log" >"$work/shown.log" || true
if ! diff -u "$fixture/expected.txt" "$work/shown.log"; then
    packed_game_fail "the lines differ from the golden log (above: - expected, + shown)"
fi
echo "the bytecode operators game showed the golden lines: $(wc -l <"$work/shown.log")"
