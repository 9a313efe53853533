#!/bin/sh
# Bunnymark beside the peer anchor: bench_drawsprites (the runner's sprites on the anchor's field)
# and the anchor's scaled variant (both of its modes), each run in an X server of its own with
# Mesa's software rasteriser, interleaved round by round so that every row sees the same machine
# load. Prints each row's process CPU per frame (min / median / max over the rounds), ours and the
# driver's share of the runner's rows, and each runner row against the anchor's modes.
#
# usage: tools/bench-bunnymark.sh <anchor folder> [rounds] [crowds] [bench binary ...]
#   anchor folder  the folder holding love-scaled/ (needs the love command)
#   rounds         default 3
#   crowds         default "10000 50000"
#   bench binary   default build/release/bench/bench_drawsprites; give several to compare builds
set -eu
[ $# -ge 1 ] || { sed -n '2,13p' "$0"; exit 2; }
anchor=$(cd "$1" && pwd)
rounds=${2:-3}
crowds=${3:-"10000 50000"}
shift $(($# < 3 ? $# : 3))
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || set -- "$root/build/release/bench/bench_drawsprites"
for binary in "$@"; do [ -x "$binary" ] || { echo "missing $binary: build the release preset first"; exit 1; }; done
command -v love >/dev/null || { echo "love is missing: tools/install-deps.sh installs it"; exit 1; }
[ -d "$anchor/love-scaled" ] || { echo "no love-scaled/ in $anchor"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1
screen="-screen 0 1280x720x24"

echo "# $(date -u +%FT%TZ) load: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq 1 "$rounds"); do
    for n in $crowds; do
        index=0
        for binary in "$@"; do
            index=$((index + 1))
            rm -f "$work/ours.json"
            SDL_VIDEODRIVER=x11 xvfb-run -a -s "$screen" "$binary" --benchmark_filter="/$n/" \
                --benchmark_min_time=5 --benchmark_out="$work/ours.json" --benchmark_out_format=json \
                >/dev/null 2>&1 || true
            python3 - "$work/ours.json" "$n" "$index" >>"$work/rows" <<'PY'
import json, sys
path, n, index = sys.argv[1:]
try:
    runs = json.load(open(path))["benchmarks"]
except Exception:
    sys.exit(0)
for run in runs:
    name = run["name"].split("/")[0].replace("BM_", "")
    print(f"ours{index}:{name} {n} {run['cpu_time']:.3f} {run['ours_ms']:.3f} {run['driver_ms']:.3f}")
PY
        done
        for mode in draw batch; do
            line=$(xvfb-run -a -s "$screen" love "$anchor/love-scaled" "$mode" "$n" 2x2 2>/dev/null | grep '^mode=' || true)
            cpu=$(echo "$line" | tr ' ' '\n' | sed -n 's/^cpu_ms_per_frame=//p')
            [ -n "$cpu" ] && echo "love:$mode $n $cpu - -" >>"$work/rows"
        done
    done
    echo "# round $round done $(date -u +%T) load: $(cut -d' ' -f1-3 /proc/loadavg)"
done

python3 - "$work/rows" "$@" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    name, n, cpu, ours, driver = line.split()
    rows.setdefault((int(n), name), []).append((float(cpu), ours, driver))
for index, binary in enumerate(sys.argv[2:], 1):
    print(f"# ours{index} = {binary}")
def spread(values):
    return f"{min(values):.2f} / {statistics.median(values):.2f} / {max(values):.2f}"
print("| N | row | process CPU ms/frame min / median / max | ours ms | driver ms | driver share | x LÖVE draw | x LÖVE batch |")
print("|---|---|---|---|---|---|---|---|")
for (n, name) in sorted(rows):
    runs = rows[(n, name)]
    cpu = [r[0] for r in runs]
    cells = [str(n), name, spread(cpu)]
    if name.startswith("ours"):
        ours = [float(r[1]) for r in runs]
        driver = [float(r[2]) for r in runs]
        share = statistics.median(d / (o + d) for o, d in zip(ours, driver))
        cells += [f"{statistics.median(ours):.2f}", f"{statistics.median(driver):.2f}", f"{share:.0%}"]
        for mode in ("draw", "batch"):
            peer = rows.get((n, "love:" + mode))
            cells.append(f"{statistics.median(cpu) / statistics.median(r[0] for r in peer):.2f}x" if peer else "-")
    else:
        cells += ["-", "-", "-", "-", "-"]
    print("| " + " | ".join(cells) + " |")
PY
