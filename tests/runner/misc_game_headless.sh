#!/bin/sh
# A packed game reaches the miscellaneous group: the fixture's Create event calls alarms, a user
# event, the game speed, the collector, the debug channel, native calls and dates, and saves the
# results through the buffer built-ins; its game.json holds an animation curve that the packer
# writes and the runner loads. A headless run must leave exactly the expected file in the save
# area and the debug message on its output.
# usage: misc_game_headless.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_pack "$pack" "$fixture" "$manifest" "$work/game.dat"
if ! grep -q ACRV "$work/game.dat"; then
    echo "the packer wrote no animation curves"
    exit 1
fi
packed_game_run_headless "$program" -game "$work/game.dat"
packed_game_check_results misc_game "$fixture"
if ! grep -q "^misc game: 5$" "$work/run.log"; then
    echo "show_debug_message's line is missing from the output:"
    cat "$work/run.log"
    exit 1
fi
echo "the miscellaneous group answered: $(wc -l <"$results") results"
