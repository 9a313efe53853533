#!/bin/sh
# The join fixture played twice by its runner program, which puts the fixture's configuration of
# the input library in place before the game loads: packed against the program's code manifest
# with the virtual pads' library copied beside the data file, run windowed under SDL's offscreen
# driver. In the first run two pads join and the first leaves; in the second
# (TWL_JOIN_FIXTURE_ABORT) the first joiner aborts. The game's lines, and the library's traces from
# the frame both pads are ready, must equal the fixture's expected.log and expected_abort.log,
# which the test program's runs on the fake clock give too. No error may be reported.
# usage: join_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> <pads library>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4 library=$5
. "$(dirname "$0")/../support/packed_game.sh"

# join_lines <run log> <lines>: the game's lines, and the library's once both pads are ready.
join_lines() {
    awk '/^join: / { print; if ($0 == "join: both pads are ready") on = 1; next } on && /^Input: / { print }' \
        "$1" >"$2"
}

# join_check <lines> <expected>
join_check() {
    [ "$status" -eq 0 ] || packed_game_fail "the run ended with $status"
    if ! diff -u "$2" "$1"; then
        packed_game_fail "the logged lines differ from $(basename "$2") (above: - expected, + logged)"
    fi
    if grep -q "ERROR" "$work/run.log"; then
        packed_game_fail "the run reported an error"
    fi
}

packed_game_play_with_library 60 "$program" "$pack" "$manifest" "$fixture" "$library" twlvirtualpads
join_lines "$work/run.log" "$work/join.log"
join_check "$work/join.log" "$fixture/expected.log"

TWL_JOIN_FIXTURE_ABORT=1
export TWL_JOIN_FIXTURE_ABORT
packed_game_run_offscreen 60 "$program" -game "$work/out/game.dat"
join_lines "$work/run.log" "$work/abort.log"
join_check "$work/abort.log" "$fixture/expected_abort.log"
echo "two pads joined and one left, then the first joiner aborted: $(wc -l <"$work/join.log") and $(wc -l <"$work/abort.log") lines"
