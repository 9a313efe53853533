#!/bin/sh
# A packed game plays its WAVE sound from its Create event, its game.json saying nothing of audio
# (sound is on unless it says otherwise): run headless (the first room's Create
# events, no frame) under SDL's dummy audio driver, on the null device (no SDL driver opens), and
# with -noaudio; each run must leave the expected answers in the save area, and only the second
# may fall back to the null device.
# usage: audio_game_headless.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$pack" "$fixture" --manifest "$manifest" -o "$work/game.dat" >/dev/null

fallback="Falling back to use dummy output."
failed=0
# run <name> <SDL audio driver> <expected file> <fallback expected: yes|no> [runner switches]
run() {
    name=$1 driver=$2 expected=$3 falls=$4
    shift 4
    data="$work/data-$name"
    log="$work/$name.log"
    status=0
    SDL_AUDIODRIVER=$driver XDG_DATA_HOME="$data" "$program" -game "$work/game.dat" -headless \
        -debugoutput "$work/$name.debug" "$@" >"$log" 2>&1 || status=$?
    results="$data/audio_game/results.txt"
    if [ "$status" -ne 0 ] || [ ! -f "$results" ]; then
        echo "$name: the run ended with $status and wrote $( [ -f "$results" ] && echo results || echo no results ); its output:"
        cat "$log"
        failed=1
        return
    fi
    if ! diff -u "$fixture/$expected" "$results"; then
        echo "$name: the results differ from $fixture/$expected (above: - expected, + written)"
        failed=1
    fi
    if grep -q "$fallback" "$work/$name.debug"; then fell=yes; else fell=no; fi
    if [ "$fell" != "$falls" ]; then
        echo "$name: fell back to the null device: $fell, expected $falls"
        failed=1
    fi
}

run sdl-dummy dummy expected.txt no
run null-device no-such-driver expected.txt yes
run noaudio dummy expected_noaudio.txt no -noaudio
[ "$failed" -eq 0 ] || exit 1
echo "the sound played under the dummy driver and on the null device, and -noaudio answered"
