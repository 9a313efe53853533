#!/usr/bin/env bash
# Plays the optimised runner's game as a player at a desktop would (run by tools/test.sh, and so by
# CI), in two runs:
# - without a display (DISPLAY unset, and no SDL_VIDEODRIVER naming a driver) the runner ends at
#   once with exit code 1 and says that no display could be opened, instead of running unseen on
#   a driver that shows nothing;
# - on a real X server with a window manager (Xvfb, tests/support/own_xvfb.sh, and openbox), through
#   the X server's test extension and pointer warps (x11-play-game.py): the crossbow follows the
#   mouse before any mouse press, the pointer warped (as automation tools move it) and moved, and
#   again after the focus went to another window and came back (the run's log must show that the
#   game saw the focus go: its pause event); after Alt+Enter to fullscreen and Alt+Enter back a
#   click on the scorpion shop button buys one, and a right click pressed and released at once
#   (as xdotool click 3 sends it) refunds it; closing the window then ends the run with exit code
#   0, and the log (-verbose: the runner log) names the video driver;
# - five games more, each left with one Escape pressed and released at once in the game room: each
#   ends itself with exit code 0 within 20 seconds.
# The sound goes to SDL's dummy driver.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
caption="Lane Defence"
reference=tests/game/e2e/reference
pictures="$reference/whole_title.png $reference/whole_first_frame.png $reference/whole_loss_screen.png"
program=build/release/src/runner/shell/runner
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --preset release >/dev/null
if ! cmake --build --preset release --target runner pack_command game_data >"$work/build.log" 2>&1; then
    echo "check-game-input: the release build failed:" >&2
    tail -n 30 "$work/build.log" >&2
    exit 1
fi

# Without a display. Should the runner go on unseen, the timeout ends it (exit code 124).
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/data" \
    timeout 60 "$program" >"$work/no-display.log" 2>&1 || status=$?
if [ "$status" -ne 1 ] || ! grep -q "No display could be opened" "$work/no-display.log"; then
    echo "check-game-input: without a display the runner ended with $status; its output:" >&2
    cat "$work/no-display.log" >&2
    exit 1
fi
echo "check-game-input: without a display the runner ended with 1: $(grep "No display could be opened" "$work/no-display.log")"

cat >"$work/play.sh" <<SCRIPT
set -u
openbox >"$work/openbox.log" 2>&1 &
wm=\$!
trap 'kill \$wm 2>/dev/null || true' EXIT
# The window manager is up once it has named its check window on the root window.
for _ in \$(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" && break
    sleep 0.1
done
# start <log>: the runner started, its pid in \$pid and its shown window in \$id.
start() {
    # -verbose: the runner log, which names the video driver.
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/data" "$program" -verbose >"\$1" 2>&1 &
    pid=\$!
    id=
    for _ in \$(seq 1 600); do
        id=\$(xwininfo -root -tree | awk '/"$caption"/ {print \$1; exit}')
        # Listed is not yet shown: input before the window is mapped goes to the root window.
        [ -n "\$id" ] && xwininfo -id "\$id" | grep -q IsViewable && break
        id=
        kill -0 "\$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "\$id" ]; then
        kill "\$pid" 2>/dev/null || true
        echo "check-game-input: no window captioned \"$caption\" appeared"
        exit 1
    fi
}
start "$work/run.log"
played=0
python3 tools/x11-play-game.py "\$id" $pictures >"$work/play.log" 2>&1 || played=\$?
python3 tools/x11-close-window.py "\$id"
status=0
wait "\$pid" || status=\$?
[ "\$played" -eq 0 ] || exit 99
[ "\$status" -eq 0 ] || exit "\$status"
for game in 1 2 3 4 5; do
    start "$work/quit\$game.log"
    python3 tools/x11-play-game.py --quit "\$id" $pictures >>"$work/play.log" 2>&1 || exit 99
    for _ in \$(seq 1 200); do
        kill -0 "\$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "\$pid" 2>/dev/null; then
        kill "\$pid"
        wait "\$pid" || true
        echo "check-game-input: game \$game: a quick Escape in the game room did not end it" >>"$work/play.log"
        exit 99
    fi
    status=0
    wait "\$pid" || status=\$?
    [ "\$status" -eq 0 ] || { cp "$work/quit\$game.log" "$work/run.log"; exit "\$status"; }
    echo "quit: game \$game ended itself with 0 on a quick Escape" >>"$work/play.log"
done
exit 0
SCRIPT
status=0
timeout 480 tests/support/own_xvfb.sh bash "$work/play.sh" || status=$?
if [ "$status" -eq 99 ]; then
    echo "check-game-input: the game did not answer the player:" >&2
    cat "$work/play.log" >&2
    exit 1
fi
if [ "$status" -ne 0 ]; then
    echo "check-game-input: the run ended with $status; its output:" >&2
    cat "$work/run.log" >&2 || true
    exit 1
fi
if ! grep -q "Video driver: x11" "$work/run.log" ||
    ! grep -q "Pause event has been registered for this frame" "$work/run.log"; then
    echo "check-game-input: the run's log names no video driver or no pause event; its output:" >&2
    cat "$work/run.log" >&2
    exit 1
fi
cat "$work/play.log"
