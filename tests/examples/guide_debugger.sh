#!/bin/sh
# The guide's debugger page (examples/guide/debugger/): its bytecode game packed and played by the
# debug host (the runner with a debug server started first) under SDL's offscreen driver, and the
# page's debugger (attach.py) attached on the port the host names: it pauses the game, reads its
# status, resumes it and sends quit. The debugger's lines must equal the page's expected.log, the
# host must have closed its debug server once the debugger left, and the game, which plays on,
# must end itself (its 300th step) with 0.
# usage: guide_debugger.sh <debug host> <pack> <page folder>
set -eu
host=$1 pack=$2 page=$3
. "$(dirname "$0")/../support/packed_game.sh"
"$pack" "$page/game" -o "$work/game.dat" >/dev/null
XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
    TWL_DEBUG_HOST_PORT=0 timeout 120 "$host" -game "$work/game.dat" >"$work/run.log" 2>&1 &
pid=$!
port=""
for _ in $(seq 1 600); do
    port=$(sed -n 's/^debug host port \([0-9]*\)$/\1/p' "$work/run.log")
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "$port" ] || { kill "$pid" 2>/dev/null; packed_game_fail "the debug host named no port"; }
python3 "$page/attach.py" "$port" >"$work/debugger.log" 2>&1 || {
    kill "$pid" 2>/dev/null
    cat "$work/debugger.log"
    packed_game_fail "the debugger failed"
}
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || packed_game_fail "the debug host ended with $status"
grep -q "^debugger: the ticker starts$" "$work/run.log" || packed_game_fail "the game did not start"
grep -q "^Killing debug server$" "$work/run.log" || packed_game_fail "the debug server did not close after quit"
if ! diff -u "$page/expected.log" "$work/debugger.log"; then
    packed_game_fail "the debugger's lines differ from expected.log (above: - expected, + written)"
fi
echo "the debugger attached, paused and resumed the game, and closed the debug server"
