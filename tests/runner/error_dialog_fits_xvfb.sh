#!/bin/sh
# A script error in the Draw GUI event on a real X server of 640 x 480 pixels, with a message longer
# than the screen is wide: the "Code Error" dialog lies within the screen, its text wrapped, and the
# error written to the output names the event "Draw Event (Draw GUI)". TERM then ends the run.
# usage: error_dialog_fits_xvfb.sh <program> <pack> <code.manifest> <fixture folder>
#        (under own_xvfb.sh, with OWN_XVFB_SCREEN=640x480x24)
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_pack "$pack" "$fixture/gui_raiser" "$manifest" "$work/game.dat"

screen=$(xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
[ "$screen" = 640x480 ] || packed_game_fail "the X server's screen is $screen, not 640x480"

XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    timeout 120 "$program" -game "$work/game.dat" >"$work/run.log" 2>&1 &
pid=$!
# The dialog's place and size as the server has them: "<width>x<height>+<x>+<y>".
geometry=
deadline=$(($(date +%s) + 60))
while [ -z "$geometry" ] && [ "$(date +%s)" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do
    geometry=$(xwininfo -root -tree | awk '/"Code Error"/ {print $(NF - 1); exit}')
    sleep 0.2
done
[ -n "$geometry" ] || packed_game_fail "no \"Code Error\" dialog appeared on $DISPLAY"
# SDL sizes the box before it maps it: read it again once it is shown.
sleep 0.5
geometry=$(xwininfo -root -tree | awk '/"Code Error"/ {print $(NF - 1); exit}')
kill "$pid" 2>/dev/null || true
status=0
wait "$pid" || status=$?
echo "the \"Code Error\" dialog: $geometry on a screen of $screen"
echo "$geometry" | awk -F '[x+]' '{
    if ($1 > 640 || $2 > 480 || $3 < 0 || $4 < 0 || $3 + $1 > 640 || $4 + $2 > 480) exit 1
}' || packed_game_fail "the dialog ($geometry) does not lie within the 640 x 480 screen"
grep -q "^of Draw Event (Draw GUI)$" "$work/run.log" || packed_game_fail "the report names no draw event"
[ "$status" -eq 1 ] || packed_game_fail "TERM with the dialog up ended the run with $status"
