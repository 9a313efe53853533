#!/bin/sh
# A packed game reaches the platform group: the fixture's Create event reads the OS variables and
# calls digests, base64, two foreign platforms' stubs and a few system rows, and saves what each
# gave. A headless run must leave exactly the expected file in the save area.
# usage: platform_game_headless.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_headless "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results platform_game "$fixture"
if grep -q "registered twice: psn_account_id_for_pad" "$work/run.log"; then
    echo "start-up reported the known duplicate as a fault:"
    grep "registered twice" "$work/run.log"
    exit 1
fi
echo "the platform group answered: $(wc -l <"$results") results"
