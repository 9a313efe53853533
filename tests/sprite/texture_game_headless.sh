#!/bin/sh
# The texture game through the real programs: the pack command writes the data file and the
# external group's page file in its folder beside it, and the runner program loads the texture
# chunks and starts the game headless (no device: the pages are made without their GPU side).
# What the pages draw is checked on llvmpipe by texture_game_tests.
# usage: texture_game_headless.sh <runner> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$pack" "$fixture" --manifest "$manifest" -o "$work/game.dat" >/dev/null
if [ ! -s "$work/tex/far_0.fioq" ]; then
    echo "the pack command wrote no page file tex/far_0.fioq beside the data file"
    exit 1
fi
status=0
XDG_DATA_HOME="$work/data" "$program" -game "$work/game.dat" -headless >"$work/run.log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || ! grep -q "Entering main loop" "$work/run.log" || grep -q "Failed to load the game" "$work/run.log"; then
    echo "the runner ended with $status; its output:"
    cat "$work/run.log"
    exit 1
fi
echo "the texture game was packed and started"
