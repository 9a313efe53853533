#!/usr/bin/env bash
# Proves the README's first command on a real X server (run by tools/test.sh, and so by CI):
# tools/run.sh builds the optimised runner, which packs the game beside itself, and opens a window
# with the game's caption on the game's title room (its picture, read from the X server, is near the
# end-to-end test's reference image of the title and nearer to it than to the game's other screens);
# closing it as its close button does ends the run with exit code 0.
# Xvfb runs on a display of its own (tests/support/own_xvfb.sh); the sound goes to SDL's dummy
# driver.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
caption="Lane Defence"
# The end-to-end test's frames of the title after its fade-in, the game room and the loss screen.
reference=tests/game/e2e/reference
title=$reference/whole_title.png
others="$reference/whole_first_frame.png $reference/whole_loss_screen.png"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The build first, so that the wait below is for the window and not for the compiler.
cmake --preset release >/dev/null
cmake --build --preset release --target runner pack_command game_data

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
# The title fades in over its first 100 frames; a slow machine takes longer to start.
shows=0
python3 tools/x11-window-shows.py "\$id" 60 "$title" $others >"$work/shows.log" 2>&1 || shows=\$?
python3 tools/x11-close-window.py "\$id"
status=0
wait "\$pid" || status=\$?
[ "\$shows" -eq 0 ] || exit 99
exit "\$status"
SCRIPT
status=0
timeout 300 tests/support/own_xvfb.sh bash "$work/play.sh" || status=$?
if [ "$status" -eq 99 ]; then
    echo "check-game-window: the window did not show the title room:" >&2
    cat "$work/shows.log" >&2 || true
    exit 1
fi
if [ "$status" -ne 0 ]; then
    echo "check-game-window: tools/run.sh ended with $status; its output:" >&2
    cat "$work/run.log" >&2 || true
    exit 1
fi
grep -q "Entering main loop" "$work/run.log" || { echo "check-game-window: the game never ran" >&2; exit 1; }
cat "$work/shows.log"
echo "check-game-window: tools/run.sh opened \"$caption\" on the title room and closing it ended the run with 0"
