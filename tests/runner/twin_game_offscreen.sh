#!/bin/sh
# The twin game: the same events and script as compiled code (its own program, packed against the
# program's code manifest) and as bytecode (packed from its listing without a manifest, played by
# the shipped runner), each played under SDL's offscreen driver. Each run's "twin: " lines
# (arithmetic, strings, arrays, a struct's member, globals, a static, a with-block over two
# instances, an instance's member by id, a script call, a script's method bound to a struct and
# called, an array sorted by a method) must be the one golden log's, in order,
# and each game ends itself with exit code 0.
# usage: twin_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> <runner>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4 runner=$5
. "$(dirname "$0")/../support/packed_game.sh"

# twin_check <form>: the run's status and lines against the golden log.
twin_check() {
    [ "$status" -eq 0 ] || packed_game_fail "the $1 run ended with $status"
    if grep -q "ERROR\|Data file error" "$work/run.log"; then
        packed_game_fail "the $1 run reported an error"
    fi
    grep '^twin: ' "$work/run.log" >"$work/$1.log" || true
    if ! diff -u "$fixture/expected.txt" "$work/$1.log"; then
        packed_game_fail "the $1 game's lines differ from the golden log (above: - expected, + shown)"
    fi
}

packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
twin_check compiled
"$pack" "$fixture/bytecode" -o "$work/bytecode.dat" >/dev/null
packed_game_run_offscreen 60 "$runner" -game "$work/bytecode.dat"
twin_check bytecode
echo "the compiled and the bytecode twin showed the golden lines: $(wc -l <"$work/bytecode.log")"
