#!/bin/sh
# Physics particles of every kind end to end: the real runner plays the mixed particles fixture
# windowed under SDL's offscreen driver on llvmpipe: a room with a physics world (scale 0.1,
# gravity 10) in two chambers holding a group of each kind (static pressure, colour mixing,
# viscous, tensile, rigid, elastic, spring, powder, repulsive, a barrier fence) and reactive spring
# particles dropped onto the rigid box, drawn with physics_particle_draw. Its log of the counts,
# the groups' centres, the rigid box's angle and the mixed colours at steps 60 and 180 must equal
# the golden log, and frames 60 and 180 their references within 2 per channel.
# usage: physics_mixed_particles_offscreen.sh <program> <pack> <code.manifest> <fixture folder> [folder]
# With a fifth argument the two pictures are also copied into that folder (new references).
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 120 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results physics_mixed_particles_game "$fixture"
packed_game_check_frames physics_mixed_particles_game "$fixture" "${5-}" 60 180
echo "the mixed particles kept to the golden log and frames 60 and 180 to their references"
