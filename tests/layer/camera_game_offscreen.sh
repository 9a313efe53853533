#!/bin/sh
# A packed game works its cameras end to end: the real runner runs the camera fixture, whose
# Create event makes a camera that follows its instance and one with an update script; the
# steps' view events bring them up to date, the second step saves the game, spoils the cameras
# and loads the game, which the next frame applies. Then the game visits a persistent room,
# leaves it for a room with views off and comes back: the persistent room's view camera is the
# one it left, the other room's is gone. The rooms' definitions hold the camera slots after the
# default camera's, so the game's own cameras come above them. A load waits for a frame, which a
# headless run never reaches, so the game runs windowed under SDL's offscreen driver. Its
# results must match the fixture's expected.txt line for line, and the run must end with exit
# code 0.
# usage: camera_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
packed_game_check_results camera_game "$fixture"
if [ ! -f "$work/data/camera_game/camera.sav" ]; then
    echo "the game saved no game"
    exit 1
fi
echo "the cameras followed, saved and came back: $(wc -l <"$results") lines"
