#!/bin/sh
# The example game of docs/making-games.md, packed and played by its program windowed under SDL's
# offscreen driver: it bounces its ball for 300 frames and ends itself with its summary line.
# usage: bouncer_offscreen.sh <program> <pack> <code.manifest> <game folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 120 "$program" "$pack" "$manifest" "$fixture"
[ "$status" -eq 0 ] || packed_game_fail "the example ended with $status"
grep -q "bouncer: the ball bounced [1-9][0-9]* times in 300 frames" "$work/run.log" ||
    packed_game_fail "the example did not reach its end"
if grep -q "registered twice\|The compiled code calls" "$work/run.log"; then
    packed_game_fail "the example's start-up reported a fault"
fi
echo "the example played to its end: $(grep -o 'bounced [0-9]* times' "$work/run.log")"
