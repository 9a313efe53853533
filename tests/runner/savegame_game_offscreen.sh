#!/bin/sh
# A saved game outlives its process: the real runner runs the saved-game fixture twice, windowed
# under SDL's offscreen driver on llvmpipe, with one save area. The first run saves the game
# (layers, the view's camera, a persistent room, instances with variables); the second loads it.
# Both runs' frames must match the fixture's reference image within 2 per channel, and each other;
# their dumps of the instances, the camera and the layer, and of the persistent room, must be equal.
# usage: savegame_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> [written picture]
# With a fifth argument the first run's picture is also copied there (to make a new reference).
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_pack "$pack" "$fixture" "$manifest" "$work/game.dat"
area="$work/data/savegame_game"

# Closing the video driver unloads Mesa before the leak check runs, so its allocations cannot be
# named: leaks are checked by the unit tests, which keep the driver loaded.
run() {
    status=0
    XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
        timeout 60 "$program" -game "$work/game.dat" >"$work/run.log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || packed_game_fail "the $1 run ended with $status"
    for kind in frame.rgba play.txt hub.txt; do
        [ -f "$area/$1_$kind" ] || packed_game_fail "the $1 run wrote no $kind"
    done
}
# compare_picture <picture> <reference.pam>: within 2 per channel of the reference, whose PAM
# header ends at the line ENDHDR.
compare_picture() {
    header=$(grep -a -n -m1 '^ENDHDR$' "$2" | cut -d: -f1)
    tail -n +"$((header + 1))" "$2" | od -An -v -tu1 -w1 >"$work/expected.txt"
    od -An -v -tu1 -w1 "$1" >"$work/written.txt"
    [ "$(wc -l <"$work/expected.txt")" -eq "$(wc -l <"$work/written.txt")" ] ||
        packed_game_fail "$1 has $(wc -c <"$1") bytes, the reference $(wc -l <"$work/expected.txt")"
    if ! paste "$work/expected.txt" "$work/written.txt" | awk '
        { d = $1 - $2; if (d < 0) d = -d; if (d > 2) { bad++; if (bad <= 5) printf "byte %d: %d, expected %d\n", NR - 1, $2, $1 } }
        END { if (bad) { printf "%d bytes differ by more than 2\n", bad; exit 1 } }'; then
        packed_game_fail "$1 differs from the reference"
    fi
}

run first
[ -f "$area/e2e.sav" ] || packed_game_fail "the first run saved no game"
run second
[ $# -ge 5 ] && cp "$area/first_frame.rgba" "$5"

for kind in play.txt hub.txt; do
    if ! diff -u "$area/first_$kind" "$area/second_$kind"; then
        packed_game_fail "the loaded game's $kind differs from the saved one's (- saved, + loaded)"
    fi
done
# The persistent room came back with the first run's marks, not the second run's fresh room.
grep -q '^30 10 7 hub$' "$area/second_hub.txt" || packed_game_fail "the persistent room was not restored"
compare_picture "$area/first_frame.rgba" "$fixture/reference.pam"
compare_picture "$area/second_frame.rgba" "$fixture/reference.pam"
echo "the loaded game matches the saved one: $(cat "$area/second_play.txt" | tr '\n' '|')"
