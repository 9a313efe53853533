#!/bin/sh
# The gamepad databases' fixture played by the real runner: packed against the program's code
# manifest with its included files (a mapping text, a type table, a blacklist) and the virtual
# pads' library copied beside the data file, run windowed under SDL's offscreen driver with one
# more mapping line in SDL_GAMECONTROLLERCONFIG (for ids no stick has, so SDL opens nothing by
# it). The library's start-up traces from its banner through the blacklist's load, and what the
# game logs of its three sticks, must equal the fixture's expected.log, the load times cut; no
# error may be reported.
# usage: gamepad_db_offscreen.sh <program> <pack> <code.manifest> <fixture folder> <pads library>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4 library=$5
. "$(dirname "$0")/../support/packed_game.sh"
SDL_GAMECONTROLLERCONFIG="03000000efbe0000feca000000010000,Absent Pad,a:b0,b:b1,platform:Linux"
export SDL_GAMECONTROLLERCONFIG
packed_game_play_with_library 60 "$program" "$pack" "$manifest" "$fixture" "$library" twlvirtualpads
[ "$status" -eq 0 ] || packed_game_fail "the run ended with $status"
awk '/^gamepad_db: / { print; next }
     /^Input: / && !loaded { print; if (blacklist) loaded = 1; if (/ blacklist definitions found$/) blacklist = 1 }' \
    "$work/run.log" |
    sed 's/^Input: Loaded in .*ms$/Input: Loaded in _ ms/' >"$work/db.log"
if ! diff -u "$fixture/expected.log" "$work/db.log"; then
    packed_game_fail "the logged lines differ from expected.log (above: - expected, + logged)"
fi
if grep -q "ERROR" "$work/run.log"; then
    packed_game_fail "the run reported an error"
fi
echo "the library loaded the game's databases and answered for its sticks: $(wc -l <"$work/db.log") lines"
