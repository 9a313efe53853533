#!/bin/sh
# The system fixture played by the real runner, packed against the program's code manifest (the
# runner's entry, the fixture's events and the text library). Headless, the game starts and the
# runner shuts down without a frame: the library must have started once, inside the fixture's
# macro registration, with no error. Windowed under SDL's offscreen driver the game runs until it
# ends itself at its 30th step, where it logs the frame count the library counted: 30, with the
# banner once and no error.
# usage: system_runner.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"

# check_started <what>: the run ended with 0, logged the banner once and no error.
check_started() {
    [ "$status" -eq 0 ] || packed_game_fail "the $1 run ended with $status"
    if grep -q "ERROR" "$work/run.log"; then
        packed_game_fail "the $1 run reported an error"
    fi
    banners=$(grep -c '^Typeset: Welcome to Typeset! This is version 8\.2\.0, 2023-01-13$' "$work/run.log" || true)
    [ "$banners" -eq 1 ] || packed_game_fail "the $1 run logged the banner $banners times"
}

packed_game_play_headless "$program" "$pack" "$manifest" "$fixture"
check_started headless
grep -q '^system: typeset_add_macro started the library; the macro is stored: 1$' "$work/run.log" ||
    packed_game_fail "the headless run did not start the library inside the macro's registration"
grep -q '^system: created at frame 0;' "$work/run.log" || packed_game_fail "the headless run made no instance"

packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
check_started windowed
last=$(grep '^system: ' "$work/run.log" | tail -n 1)
[ "$last" = "system: 30 steps ran; __frames is 30" ] ||
    packed_game_fail "the game's last line was \"$last\", not the library's count of its 30 frames"
echo "the library started once and counted the game's 30 frames"
