#!/bin/sh
# The bindings game played by the real runner: packed against the program's code manifest (the
# runner's entry, the game's events and the input library), with its mouse library and the virtual
# pads' library copied beside the data file by the packer, run windowed under SDL's offscreen
# driver. It sends itself keys, mouse buttons and a pad, reads them back through the library and
# ends itself; its results must match the fixture's expected.txt line for line, its loud trace
# must reach the debug console, and no error may.
# usage: bindings_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> <mouse library>
#        <pads library>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4 mouse=$5 pads=$6
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_with_library 60 "$program" "$pack" "$manifest" "$fixture" "$mouse" twlvirtualmouse "$pads" \
    twlvirtualpads
packed_game_check_results inputlib_bindings "$fixture"
grep -q '^Input: LOUD bindings game: the library is set up$' "$work/run.log" ||
    packed_game_fail "the loud trace did not reach the debug console"
if grep -q "ERROR" "$work/run.log"; then
    packed_game_fail "the run reported an error"
fi
echo "the library read back every key, button and pad the game sent: $(wc -l <"$results") lines"
