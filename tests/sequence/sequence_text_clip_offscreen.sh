#!/bin/sh
# A packed game of three sequence text tracks, played by the real runner windowed under SDL's
# offscreen driver on llvmpipe: a text that clips to its frame and is too wide for it is cut at
# the frame's edge, the same text without clipping runs past it, and a clipping text that fits is
# drawn whole. The frame it saves must match frame1.pam within 2 per channel.
# usage: sequence_text_clip_offscreen.sh <program> <pack> <code.manifest> <fixture folder> [folder]
# With a fifth argument the picture is also copied into that folder (a new reference).
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
[ "$status" -eq 0 ] || packed_game_fail "the run ended with $status"
packed_game_check_frames sequence_text_clip "$fixture" "${5-}" 1
echo "the clipped, unclipped and fitting texts were drawn as the reference shows"
