#!/bin/sh
# Runs a command on an X server of its own and stops the server when the command ends, with the
# command's exit code. With -displayfd the server takes a free display number itself and writes
# it once it accepts clients, so servers that other tests (or other build trees' runs) start at
# the same time never race for one number, as xvfb-run -a's servers do. -noreset keeps it from
# resetting whenever its last client leaves: SDL opens and closes a connection to test the display
# before it opens its own, and a connection made during a reset is refused.
# usage: own_xvfb.sh <command> [arguments...]   (OWN_XVFB_SCREEN: the screen, 1280x1024x24 unless set)
set -eu
work=$(mktemp -d)
xvfb=
cleanup() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        # A server that has not gone within five seconds of its TERM is killed, so that a test
        # that passed is never held to its time-out by the server's end.
        tries=50
        while kill -0 "$xvfb" 2>/dev/null && [ "$tries" -gt 0 ]; do
            sleep 0.1
            tries=$((tries - 1))
        done
        kill -9 "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 "${OWN_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
deadline=$(($(date +%s) + 30))
until grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null; do
    if [ "$(date +%s)" -ge "$deadline" ] || ! kill -0 "$xvfb" 2>/dev/null; then
        echo "the X server did not start; its output:"
        cat "$work/xvfb.log"
        exit 1
    fi
    sleep 0.1
done
DISPLAY=":$(cat "$work/display")"
export DISPLAY
status=0
"$@" || status=$?
exit "$status"
