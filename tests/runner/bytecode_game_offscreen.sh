#!/bin/sh
# A game whose code is bytecode, packed from its listing without a code manifest and played by
# the shipped runner, windowed under SDL's offscreen driver: its objects' events and scripts run in
# the interpreter (with-blocks over several, one and no instances and one left at its first,
# scripts that return, run off their end and exit, locals kept across statements and a call with
# locals of its own) and show what they find, an instance as its id;
# those lines (numbers and "undefined") must be the golden log's, in order, and the game ends
# itself with exit code 0.
# usage: bytecode_game_offscreen.sh <runner> <pack> <fixture folder>
set -eu
program=$1 pack=$2 fixture=$3
. "$(dirname "$0")/../support/packed_game.sh"
"$pack" "$fixture" -o "$work/game.dat" >/dev/null
packed_game_run_offscreen 60 "$program" -game "$work/game.dat"
[ "$status" -eq 0 ] || packed_game_fail "the run ended with $status"
if grep -q "ERROR\|Data file error" "$work/run.log"; then
    packed_game_fail "the run reported an error"
fi
grep -x '[0-9][0-9]*\|undefined' "$work/run.log" >"$work/shown.log" || true
if ! diff -u "$fixture/expected.txt" "$work/shown.log"; then
    packed_game_fail "the lines differ from the golden log (above: - expected, + shown)"
fi
echo "the bytecode game showed the golden lines: $(wc -l <"$work/shown.log")"
