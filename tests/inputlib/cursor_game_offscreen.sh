#!/bin/sh
# The cursor fixture played by the real runner, windowed under SDL's offscreen driver on llvmpipe:
# packed against the program's code manifest with the tick fixture's native library beside the
# data file. First with -record, the game moving and clicking the pointer and dropping the focus
# itself (TWL_CURSOR_FIXTURE_INPUT=all); then with -playback of that record, the game sending only
# the focus event, which no record holds (=focus), so the recorded frames alone move the pointer.
# What the game and the library log from the game's first line on must equal the fixture's
# expected.log in both runs, and step 60's picture the fixture's reference within 2 per channel.
# usage: cursor_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> <tick library>
#        [written picture]
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4 library=$5
. "$(dirname "$0")/../support/packed_game.sh"

check_run() {
    [ "$status" -eq 0 ] || packed_game_fail "the $1 run ended with $status"
    awk '/^cursor: /{started=1} started && /^(cursor|Input): /' "$work/run.log" >"$work/cursor.log"
    if ! diff -u "$fixture/expected.log" "$work/cursor.log"; then
        packed_game_fail "the $1 run's lines differ from expected.log (above: - expected, + logged)"
    fi
    if grep -q "ERROR" "$work/run.log"; then
        packed_game_fail "the $1 run reported an error"
    fi
    packed_game_check_screen "$status" "$work/data/inputlib_cursor/frame60.png" "$fixture/reference.pam" ${2+"$2"}
    rm "$work/data/inputlib_cursor/frame60.png"
}

mkdir "$work/game" "$work/out"
cp "$fixture"/game.json "$work/game/"
cp "$library" "$work/game/libtwltickinput.so"
packed_game_pack "$pack" "$work/game" "$manifest" "$work/out/game.dat"
packed_game_dir=$work
TWL_CURSOR_FIXTURE_INPUT=all
export TWL_CURSOR_FIXTURE_INPUT
packed_game_run_offscreen 60 "$program" -game "$work/out/game.dat" -record "$work/input.rec"
check_run recording ${6+"$6"}
[ -s "$work/input.rec" ] || packed_game_fail "the recording run wrote no record"
TWL_CURSOR_FIXTURE_INPUT=focus
packed_game_run_offscreen 60 "$program" -game "$work/out/game.dat" -playback "$work/input.rec"
check_run playback
echo "the recorded cursor run replayed the same: $(wc -l <"$work/cursor.log") lines, the same picture"
