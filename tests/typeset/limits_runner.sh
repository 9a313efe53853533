#!/bin/sh
# The limits fixture played by the real runner, packed against the program's code manifest,
# windowed under SDL's offscreen driver on llvmpipe, once for each case named: the case's text
# laid out and drawn through the text library's public functions, run after run in the one
# process, under a resident-memory limit of 2 GB that ends the run. Each run logs its page and
# line counts, which must equal the case's; the process's peak resident memory must stay within
# the case's bound. The peak and the time of each case are printed. A bound of 0 measures only.
# usage: limits_runner.sh <program> <pack> <code.manifest> <fixture folder>
#                         (<case> <runs> <frames> <bound in MB> <expected line>)...
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
shift 4
. "$(dirname "$0")/../support/packed_game.sh"

packed_game_pack "$pack" "$fixture" "$manifest" "$work/game.dat"
failed=0
while [ $# -ge 5 ]; do
    case=$1 runs=$2 frames=$3 bound=$4 expected=$5
    shift 5
    status=0
    (XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0:hard_rss_limit_mb=2048" \
        TYPESET_LIMITS_CASE=$case TYPESET_LIMITS_RUNS=$runs TYPESET_LIMITS_FRAMES=$frames \
        /usr/bin/time -f "%M %e" -o "$work/usage" timeout 300 "$program" -game "$work/game.dat" \
        >"$work/run.log" 2>&1) || status=$?
    read -r peak seconds <<EOT || true
$(tail -n 1 "$work/usage")
EOT
    peak=${peak:-0}
    echo "limits: $case, $runs run(s), $frames frame(s) each: peak $((peak / 1024)) MB, $seconds s, status $status"
    if [ "$status" -ne 0 ] || grep -q "ERROR" "$work/run.log"; then
        echo "limits: $case ended with $status; the run's output:"
        tail -n 40 "$work/run.log"
        failed=1
        continue
    fi
    lines=$(grep -c -F "limits: $case run " "$work/run.log" || true)
    if [ "$lines" -ne "$runs" ] || [ "$(grep -F "limits: $case run " "$work/run.log" | sed 's/^.*: \([0-9]* pages\)/\1/' | sort -u)" != "$expected" ]; then
        echo "limits: $case logged other than $runs run(s) of \"$expected\":"
        grep -F "limits: " "$work/run.log" || true
        failed=1
    fi
    if [ "$bound" -gt 0 ] && [ "$((peak / 1024))" -gt "$bound" ]; then
        echo "limits: $case peaked at $((peak / 1024)) MB, above its bound of $bound MB"
        failed=1
    fi
done
[ "$failed" -eq 0 ] || exit 1
echo "every case laid out its text within its bound"
