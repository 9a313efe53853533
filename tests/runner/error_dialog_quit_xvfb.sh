#!/bin/sh
# A script error on a real X server, run with -noerrors: the game's options, read at the load, show
# the "Code Error" dialog again, and the error is in the output before the dialog opens. TERM, and
# in a second run INT, sent to the runner alone while the dialog is up end the run within a second
# with exit code 1, the error written once, and no dialog left on the screen.
# usage: error_dialog_quit_xvfb.sh <program> <pack> <code.manifest> <fixture folder>   (under own_xvfb.sh)
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_pack "$pack" "$fixture/raiser" "$manifest" "$work/game.dat"
error="fault fixture: nothing catches this"

dialogs() {
    xwininfo -root -tree | grep -c '"Code Error"' || true
}

for signal in TERM INT; do
    XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
        "$program" -noerrors -game "$work/game.dat" >"$work/run.log" 2>&1 &
    pid=$!
    # Should a quit not end it, the run is ended here, and the test fails by the time it took. The
    # watchdog's own sleep goes with it, holding no output a waiting ctest would wait on.
    (
        trap 'kill "$nap" 2>/dev/null; exit 0' TERM
        sleep 60 &
        nap=$!
        wait "$nap"
        kill -KILL "$pid" 2>/dev/null
    ) >/dev/null 2>&1 &
    watchdog=$!
    # A loaded machine may take long to get there: wait up to 45 seconds, unless the run ends.
    deadline=$(($(date +%s) + 45))
    while [ "$(dialogs)" -eq 0 ] && [ "$(date +%s)" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do
        sleep 0.1
    done
    [ "$(dialogs)" -gt 0 ] || packed_game_fail "no \"Code Error\" dialog appeared on $DISPLAY"
    grep -qF "$error" "$work/run.log" || packed_game_fail "the error was not written before the dialog opened"
    sent=$(date +%s%N)
    kill -s "$signal" "$pid"
    status=0
    wait "$pid" || status=$?
    took=$((($(date +%s%N) - sent) / 1000000))
    kill "$watchdog" 2>/dev/null || true
    wait "$watchdog" 2>/dev/null || true
    [ "$took" -le 1000 ] || packed_game_fail "$signal ended the run with the dialog up after $took ms"
    [ "$status" -eq 1 ] || packed_game_fail "$signal with the dialog up ended the run with $status"
    [ "$(grep -cF "$error" "$work/run.log")" -eq 1 ] || packed_game_fail "the error was not written once"
    sleep 0.2
    [ "$(dialogs)" -eq 0 ] || packed_game_fail "a dialog stayed on the screen after $signal"
    echo "$signal with the \"Code Error\" dialog up ended the run in $took ms with exit code 1"
done
