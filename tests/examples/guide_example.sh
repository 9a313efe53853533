#!/bin/sh
# A guide page's example (examples/guide/<page>/), packed against its program's code manifest (a
# bytecode game without one) and played windowed under SDL's offscreen driver until the game ends
# itself: its lines that start with "<page>: " must equal the page's expected.log, no start-up
# fault may be reported, and when the page has a screen.pam the game's screen.png (saved in its
# save area, guide_<page>) must match it within 2 per channel.
# usage: guide_example.sh <program> <pack> <code.manifest> <page folder> [new reference]
# With a fifth argument the screen's pixels are also copied there (a new reference's body).
set -eu
program=$1 pack=$2 manifest=$3 page=$4
name=$(basename "$page")
. "$(dirname "$0")/../support/packed_game.sh"
if grep -q '"bytecode"' "$page/game/game.json"; then
    "$pack" "$page/game" -o "$work/game.dat" >/dev/null
    packed_game_run_offscreen 120 "$program" -game "$work/game.dat"
else
    packed_game_play_offscreen 120 "$program" "$pack" "$manifest" "$page/game"
fi
[ "$status" -eq 0 ] || packed_game_fail "the example ended with $status"
if grep -q "Failed to load\|registered twice\|The compiled code calls\|Input: Warning" "$work/run.log"; then
    packed_game_fail "the example's run reported a fault"
fi
grep "^$name: " "$work/run.log" >"$work/page.log" || true
if ! diff -u "$page/expected.log" "$work/page.log"; then
    packed_game_fail "the example's lines differ from expected.log (above: - expected, + logged)"
fi
if [ -f "$page/screen.pam" ]; then
    packed_game_check_screen "$status" "$work/data/guide_$name/screen.png" "$page/screen.pam" ${5+"$5"}
fi
echo "the $name example played to its end: $(wc -l <"$work/page.log") lines as expected"
