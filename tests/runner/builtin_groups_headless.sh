#!/bin/sh
# A packed game reaches every registered built-in group: the fixture's Create event calls one
# built-in of each and saves the results through the buffer built-ins; a headless run (the first
# room's Create events, no frame) must leave exactly the expected file in the save area, and the
# start-up must register no name twice.
# usage: builtin_groups_headless.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_headless "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results builtin_groups "$fixture"
echo "every built-in group answered: $(wc -l <"$results") results"
