#!/bin/sh
# Frame-rate benchmark: runs the runner on a small packed game under Xvfb for a few seconds and
# reports the frame rate and frame-time jitter from the runner's own frame counters (the
# "Frames:" line it logs at the end of a run). The game speed is 60; the rate should hold it
# within 1%.
# usage: tools/bench-frames.sh [seconds] [build dir]   (default 5, build/release)
set -eu
seconds=${1:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build/release}
case $build in /*) ;; *) build=$root/$build ;; esac
runner=$build/src/runner/shell/runner
pack=$build/tools/pack/pack
manifest=$build/compiled_code/runner/code.manifest
for file in "$runner" "$pack" "$manifest"; do
    [ -e "$file" ] || { echo "missing $file: build the release preset first"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$pack" "$root/tests/runner/fixtures/window_game" --manifest "$manifest" -o "$work/game.dat" >/dev/null

cat >"$work/run.sh" <<SCRIPT
SDL_VIDEODRIVER=x11 "$runner" -game "$work/game.dat" -debugoutput "$work/run.log" >"$work/run.out" 2>&1 &
pid=\$!
id=
for _ in \$(seq 1 100); do
    id=\$(xwininfo -root -tree | awk '/"Window Game"/ {print \$1; exit}')
    [ -n "\$id" ] && break
    sleep 0.1
done
sleep $seconds
python3 "$root/tools/x11-close-window.py" "\$id"
wait \$pid
SCRIPT
xvfb-run -a sh "$work/run.sh"

line=$(grep "^Frames:" "$work/run.log") || { echo "the runner reported no frames"; cat "$work/run.out"; exit 1; }
echo "$line"
echo "$line" | awk -v speed=60 '{
    for (i = 1; i <= NF; ++i) {
        if ($i == "mean") mean = $(i + 1)
        if ($i == "deviation)") jitter = $(i + 1)
    }
    rate = 1000 / mean
    off = (rate - speed) / speed * 100
    printf "frame rate %.2f fps (%+.2f%% from %d), jitter %.3f ms\n", rate, off, speed, jitter
    exit (off < -1 || off > 1) ? 1 : 0
}'
