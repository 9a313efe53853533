#!/bin/sh
# The limits fixture played by the real runner, packed against the program's code manifest,
# windowed under SDL's offscreen driver on llvmpipe, once for each case named: the case's text
# laid out (and drawn, when the case asks for frames) through the text library's public functions,
# run after run in the one process, under a resident-memory limit of 2 GB that ends the run. Each
# run logs its page and line counts, which must equal the case's.
#
# A case's bound is on what the text adds to the process: its peak resident memory less that of
# the "tiny" case (one letter, measured first), which is the runner, the sanitizer's shadow and the
# GL driver before any text. The sanitizer's quarantine is kept small, so that what the library
# lets go between runs counts as let go rather than as held for the sanitizer's checks. The peak,
# the part above the floor and the time of each case are printed. A bound of 0 measures only.
#
# An expected line "refused: <message>" asks for the case to be refused: the run ends with the
# library's error, whose message the log must hold, and with no sanitizer report.
# usage: limits_runner.sh <program> <pack> <code.manifest> <fixture folder>
#                         (<case> <runs> <frames> <bound in MB> <expected line>)...
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
shift 4
. "$(dirname "$0")/../support/packed_game.sh"

packed_game_pack "$pack" "$fixture" "$manifest" "$work/game.dat"

# run_case <case> <runs> <frames>: the case's run; its peak (kB) in $peak, its time in $seconds,
# its exit status in $status and its output in $work/run.log.
run_case() {
    status=0
    (XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0:hard_rss_limit_mb=2048:quarantine_size_mb=16" \
        TYPESET_LIMITS_CASE=$1 TYPESET_LIMITS_RUNS=$2 TYPESET_LIMITS_FRAMES=$3 \
        /usr/bin/time -f "%M %e" -o "$work/usage" timeout 300 "$program" -game "$work/game.dat" \
        >"$work/run.log" 2>&1) || status=$?
    read -r peak seconds <<EOT || true
$(tail -n 1 "$work/usage")
EOT
    peak=${peak:-0}
}

run_case tiny 1 0
if [ "$status" -ne 0 ]; then
    echo "limits: the one-letter text ended with $status; the run's output:"
    tail -n 40 "$work/run.log"
    exit 1
fi
floor=$((peak / 1024))
echo "limits: the floor (one letter, laid out): peak $floor MB, $seconds s"

failed=0
while [ $# -ge 5 ]; do
    case=$1 runs=$2 frames=$3 bound=$4 expected=$5
    shift 5
    run_case "$case" "$runs" "$frames"
    added=$((peak / 1024 - floor))
    echo "limits: $case, $runs run(s), $frames frame(s) each: peak $((peak / 1024)) MB ($added MB above the floor), $seconds s, status $status"
    if grep -q -e "AddressSanitizer" -e "runtime error" "$work/run.log"; then
        echo "limits: $case met a sanitizer report; the run's output:"
        tail -n 40 "$work/run.log"
        failed=1
        continue
    fi
    case $expected in
    refused:*)
        message=${expected#refused: }
        if [ "$status" -eq 0 ] || ! grep -q -F "$message" "$work/run.log"; then
            echo "limits: $case was not refused with \"$message\" (status $status); the run's output:"
            tail -n 40 "$work/run.log"
            failed=1
        fi
        ;;
    *)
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
        ;;
    esac
    if [ "$bound" -gt 0 ] && [ "$added" -gt "$bound" ]; then
        echo "limits: $case added $added MB to the process, above its bound of $bound MB"
        failed=1
    fi
done
[ "$failed" -eq 0 ] || exit 1
echo "every case laid out its text within its bound"
