#!/bin/sh
# Particles end to end: the real runner plays the particles fixture windowed under SDL's
# offscreen driver on llvmpipe with a fixed random seed (systems on a named layer and by depth,
# streams from every emitter shape and distribution, sprite, built-in and game shapes, additive
# blending, death and step spawns, every simple effect above and below, and a room change that
# carries the persistent system to the next room's layer of the same name). The game saves
# frames 1, 30 and 90 of its application surface, each of which must match its reference within
# 2 per channel, and its log of the systems' counts per step must equal the fixture's expected.txt.
# usage: particles_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> [folder]
# With a fifth argument the three pictures are also copied into that folder (new references).
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 120 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results particles_game "$fixture"
packed_game_check_frames particles_game "$fixture" "${5-}" 1 30 90
echo "frames 1, 30 and 90 were drawn as their references, and the counts as the log"
