#!/bin/sh
# A player at a real X server: the real runner, windowed on Xvfb, runs the pointer fixture while
# x11_send_input.py clicks the left button inside the window and types "a" through the server's
# test extension. The X events travel SDL's X11 driver, the window messages, the input update
# and the step's mouse and key events; the game writes what the built-ins and variables said and
# ends itself. Its results must match expected.txt and the run must end with exit code 0.
# usage: pointer_xvfb.sh <program> <pack> <code.manifest> <fixture folder>   (under own_xvfb.sh)
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_pack "$pack" "$fixture" "$manifest" "$work/game.dat"

XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    timeout 180 "$program" -game "$work/game.dat" >"$work/run.log" 2>&1 &
pid=$!
# A loaded machine may take long to show the window: wait up to 90 seconds, unless the run ends.
id=
deadline=$(($(date +%s) + 90))
while [ "$(date +%s)" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do
    id=$(xwininfo -root -tree | awk '/"Input Pointer"/ {print $1; exit}')
    # Listed is not yet shown: a click before the window is mapped goes to the root window.
    [ -n "$id" ] && xwininfo -id "$id" | grep -q IsViewable && break
    id=
    sleep 0.1
done
if [ -z "$id" ]; then
    kill "$pid" 2>/dev/null || true
    echo "no window appeared on $DISPLAY; the run's output:"
    cat "$work/run.log"
    exit 1
fi
mkdir -p "$work/data/input_pointer"
# The window's client area is the room (160 x 120): (40, 30) in it is (40, 30) in the room.
python3 "$here/x11_send_input.py" "$id" 40 30 "$work/data/input_pointer" || { kill "$pid" 2>/dev/null; cat "$work/run.log"; exit 1; }
status=0
wait "$pid" || status=$?
results="$work/data/input_pointer/results.txt"
packed_game_check "$status" "$results" "$fixture/expected.txt"
echo "the game saw the click and the key: $(wc -l <"$results") lines"
