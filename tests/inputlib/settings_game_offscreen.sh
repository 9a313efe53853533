#!/bin/sh
# The settings fixture played twice by its runner program, packed against the program's code
# manifest and run windowed under SDL's offscreen driver with its save area kept between the runs.
# The first run writes the settings document to settings.json, which must equal the fixture's
# expected_settings.json byte for byte, then, with a created profile on player 1 and "cancel"
# rebound there, to saved.json, which must equal expected_saved.json. The second run imports
# saved.json and writes the document it exports to again.json: the same bytes. No error may be
# reported.
# usage: settings_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
saves="$work/data/inputlib_settings"

# settings_check <written file> <expected file>
settings_check() {
    [ "$status" -eq 0 ] || packed_game_fail "the run ended with $status"
    [ -f "$1" ] || packed_game_fail "the game wrote no $(basename "$1")"
    if ! cmp -s "$2" "$1"; then
        diff -u "$2" "$1" || true
        packed_game_fail "$(basename "$1") differs from $(basename "$2") (above: - expected, + written)"
    fi
    if grep -q "ERROR" "$work/run.log"; then
        packed_game_fail "the run reported an error"
    fi
}

packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
settings_check "$saves/settings.json" "$fixture/expected_settings.json"
settings_check "$saves/saved.json" "$fixture/expected_saved.json"
packed_game_run_offscreen 60 "$program" -game "$work/game.dat"
grep -q '^settings: imported saved.json$' "$work/run.log" || packed_game_fail "the second run imported nothing"
settings_check "$saves/again.json" "$saves/saved.json"
echo "the settings document was written, saved with a created profile and read back: $(wc -c <"$saves/saved.json") bytes"
