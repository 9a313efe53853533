#!/bin/sh
# A packed game with a sprite, paths, tags, a language table and a curve, run headless by the real
# runner: the Create event of its probe asks for assets by name, reads and changes tags, calls a
# script by its id, queries paths and the curve, and reads, copies, makes and deletes sprites; its
# results must match expected.txt line for line.
# usage: asset_game_headless.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_headless "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results asset_game "$fixture"
echo "the asset game answered: $(wc -l <"$results") results"
