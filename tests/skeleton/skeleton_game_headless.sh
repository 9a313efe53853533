#!/bin/sh
# A packed skeleton sprite reaches the scripts: the packer writes spr_hero from the fixture's
# skeleton JSON, atlas and page image, the real runner loads it headless and obj_hero's Create
# event asks the skeleton built-ins about the sprite and its own skeleton state. Its results must
# match the fixture's expected.txt line for line, and the run must end with exit code 0.
# usage: skeleton_game_headless.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_pack "$pack" "$fixture" "$manifest" "$work/game.dat"
packed_game_run_headless env SDL_AUDIODRIVER=dummy "$program" -game "$work/game.dat"
packed_game_check_results skeleton_game "$fixture"
echo "the skeleton built-ins answered: $(wc -l <"$results") lines"
