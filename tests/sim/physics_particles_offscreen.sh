#!/bin/sh
# Physics particles end to end: the real runner plays the physics particles fixture windowed under
# SDL's offscreen driver on llvmpipe: a room with a physics world (scale 0.1, gravity 10), a static
# cup, a box of water filled as one particle group above it and single particles poured in from the
# side, the group drawn with physics_particle_draw and the single ones with
# physics_particle_draw_ext. Its log of the particle count and the group's count and centre at steps
# 60 and 180 must equal the golden log, and frames 60 and 180 their references within 2 per channel.
# usage: physics_particles_offscreen.sh <program> <pack> <code.manifest> <fixture folder> [folder]
# With a fifth argument the two pictures are also copied into that folder (new references).
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 120 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results physics_particles_game "$fixture"
packed_game_check_frames physics_particles_game "$fixture" "${5-}" 60 180
echo "the particles kept to the golden log and frames 60 and 180 to their references"
