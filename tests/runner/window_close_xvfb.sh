#!/bin/sh
# The runner on a real X server: it opens a 640 x 360 window for the fixture game, runs frames,
# and closing the window (WM_DELETE_WINDOW, as the close button sends) ends it with code 0.
# Also checks that a headless run logs the start-up steps in their order and that its wiring left
# no required hook empty.
# usage: window_close_xvfb.sh <runner> <pack> <code.manifest> <fixture folder>   (under own_xvfb.sh)
set -eu
runner=$1 pack=$2 manifest=$3 fixture=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$pack" "$fixture" --manifest "$manifest" -o "$work/game.dat" >/dev/null

# Headless: the start-up steps in order, then the shutdown.
"$runner" -headless -game "$work/game.dat" -debugoutput "$work/headless.log" >"$work/headless.out"
# A test build reports every required hook the wiring left empty; the runner must leave none.
if grep "Hook left empty" "$work/headless.out"; then
    exit 1
fi
expected="Create Error Form|Pelto Games Runner|RunnerLoadGame:|Get Resolution|Create Window|IO Init|Process Messages|Splash!|Start Frame|Part Create Textures|Debug Init Remote Interface|VM Init|Create Load Form|Do The Work|LoadGameData\(\)|PrepareGame\(\)|Run_Start|Unsetting previous scheduler resolution"
got=$(grep -oE "$expected" "$work/headless.log" | uniq | paste -sd'|')
if [ "$got" != "$(echo "$expected" | sed 's/\\//g')" ]; then
    echo "start-up order: got $got"
    exit 1
fi
# A display exists here, yet a headless run must not wait on a message box nobody answers.
status=0
SDL_VIDEODRIVER=x11 timeout 20 "$runner" -headless -game "$work/missing.dat" >"$work/missing.log" 2>&1 || status=$?
if [ "$status" -ne 1 ]; then
    echo "a missing data file ended with $status, not 1"
    exit 1
fi
grep -q "Unable to find game!!: $work/missing.dat" "$work/missing.log"

# Windowed: find the window, check its size, close it.
SDL_VIDEODRIVER=x11 "$runner" -game "$work/game.dat" -debugoutput "$work/window.log" >"$work/window.out" 2>&1 &
pid=$!
id=
for _ in $(seq 1 100); do
    id=$(xwininfo -root -tree | awk '/"Window Game"/ {print $1; exit}')
    [ -n "$id" ] && break
    sleep 0.1
done
if [ -z "$id" ]; then
    kill "$pid"
    echo "no window appeared"
    exit 1
fi
size=$(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
sleep 1
python3 "$here/../../tools/x11-close-window.py" "$id"
status=0
wait "$pid" || status=$?
grep -q "###game_end###254" "$work/window.out" || { echo "the close was not seen"; exit 1; }
grep "Frames:" "$work/window.log" || true
[ "$size" = "640x360" ] || { echo "window size $size"; exit 1; }
[ "$status" -eq 0 ] || { echo "exit code $status"; exit 1; }
echo "window 640x360 closed with exit code 0"
