#!/usr/bin/env bash
# Proves the README's first command on a real X server (run by tools/test.sh, and so by CI):
# tools/run.sh builds the optimised runner, which packs the game beside itself, and opens a window
# with the game's caption; closing it as its close button does ends the run with exit code 0.
# Xvfb runs on a display of its own (tests/support/own_xvfb.sh); the sound goes to SDL's dummy
# driver.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
caption="Lane Defence"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The build first, so that the wait below is for the window and not for the compiler.
cmake --preset release >/dev/null
cmake --build --preset release --target runner pack_command game_data >/dev/null

cat >"$work/play.sh" <<SCRIPT
set -u
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/data" tools/run.sh >"$work/run.log" 2>&1 &
pid=\$!
id=
for _ in \$(seq 1 600); do
    id=\$(xwininfo -root -tree | awk '/"$caption"/ {print \$1; exit}')
    [ -n "\$id" ] && break
    kill -0 "\$pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "\$id" ]; then
    kill "\$pid" 2>/dev/null || true
    echo "check-game-window: no window captioned \"$caption\" appeared"
    exit 1
fi
sleep 2 # some frames of the game
python3 tools/x11-close-window.py "\$id"
status=0
wait "\$pid" || status=\$?
exit "\$status"
SCRIPT
status=0
timeout 300 tests/support/own_xvfb.sh bash "$work/play.sh" || status=$?
if [ "$status" -ne 0 ]; then
    echo "check-game-window: tools/run.sh ended with $status; its output:" >&2
    cat "$work/run.log" >&2 || true
    exit 1
fi
grep -q "Entering main loop" "$work/run.log" || { echo "check-game-window: the game never ran" >&2; exit 1; }
echo "check-game-window: tools/run.sh opened \"$caption\" and closing it ended the run with 0"
