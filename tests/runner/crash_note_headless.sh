#!/bin/sh
# A packed game's unhandled-exception handler, run by the real runner: the handler runs with
# errors suppressed and writes its crash note with the INI built-ins before it opens the file, and
# through file handles it never opened, then opens the file and writes what those calls answered.
# Each quiet call must answer at once, so the run ends with the handler's result (0), nothing for
# the sanitizers to report, and the note holding the error's message and what the quiet calls
# returned (undefined, and 1 from file_text_eof on a handle without a file).
# usage: crash_note_headless.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_headless "$program" "$pack" "$manifest" "$fixture"
[ "$status" -eq 0 ] || packed_game_fail "the run ended with $status, not the handler's 0"
if grep -q "Sanitizer\|runtime error:" "$work/run.log"; then
    packed_game_fail "the sanitizers reported the run"
fi
note="$work/data/crash_note_game/crash.ini"
[ -f "$note" ] || packed_game_fail "the handler wrote no crash note"
printf '[unopened files]\r\nread="[undefined] 1 undefined -1"\r\n[before open]\r\nread="undefined undefined undefined"\r\n[crash]\r\nmessage="crash note fixture: nothing catches this"\r\n' \
    >"$work/expected.ini"
if ! cmp -s "$work/expected.ini" "$note"; then
    echo "the crash note differs; expected:"
    cat "$work/expected.ini"
    echo "written:"
    cat "$note"
    packed_game_fail "the crash note is not the expected one"
fi
# Nothing the handler wrote before it opened the file reached the save area.
[ "$(ls "$work/data/crash_note_game")" = "crash.ini" ] ||
    packed_game_fail "the save area holds more than the note: $(ls "$work/data/crash_note_game")"
echo "the crash note was written by a handler whose first calls had no file"
