#!/bin/sh
# A packed game calls its extension's native library: the packer writes EXTN from game.json and
# copies the library (named "twltestext.dll", found as libtwltestext.so) beside the data file;
# options.ini names it as the pre-graphics library too. The real runner, windowed under SDL's
# offscreen driver, must prepare the library (the interface table, the callbacks), initialise it,
# call it through both call shapes from the first room's Create event, which then ends the game,
# and finalise it at the game's end, in that order, with exactly the expected results in the save
# area and the expected events in the library's log.
# usage: extension_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> <library>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4 library=$5
. "$(dirname "$0")/../support/packed_game.sh"
mkdir "$work/game" "$work/out"
cp "$fixture/game.json" "$work/game/"
cp "$library" "$work/game/libtwltestext.so"
packed_game_pack "$pack" "$work/game" "$manifest" "$work/out/game.dat"
if [ ! -f "$work/out/libtwltestext.so" ]; then
    echo "the packer did not copy the library beside the data file"
    exit 1
fi
printf '[Extensions]\nPreGraphicsInitFile=missing.so|libtwltestext.so\nPreGraphicsInitArg=before the window\n' \
    >"$work/out/options.ini"
packed_game_dir=$work
packed_game_run_offscreen 60 env TWL_TEST_EXTENSION_LOG="$work/events.txt" "$program" -game "$work/out/game.dat"
results="$work/data/extension_game/results.txt"
packed_game_check "$status" "$results" "$fixture/expected.txt"
if ! diff -u "$fixture/expected_events.txt" "$work/events.txt"; then
    echo "the library's events differ from $fixture/expected_events.txt (above: - expected, + seen)"
    cat "$work/run.log"
    exit 1
fi
echo "the extension was prepared, initialised, called and finalised"
