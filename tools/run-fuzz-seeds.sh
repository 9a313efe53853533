#!/usr/bin/env bash
# Runs every fuzz target once over its own seeds, with no mutation, and fails if any target stops
# (a crash, a sanitizer report, a leak, a timeout, running out of memory): a target that stops on
# its seeds fuzzes nothing. A target's seeds are its checked-in corpus (fuzz/corpus/<name>) and the
# seeds the build writes for it (<build>/seeds/<name>, fuzz/README.md); a target with neither runs
# the empty input. Targets run side by side, as many at a time as there are processors; one line
# is printed per target as it ends, and the log of each target that stopped is kept.
#
#   tools/run-fuzz-seeds.sh [--build build/fuzz/fuzz] [--jobs N] [--timeout SECONDS] [target ...]
#
# Targets are named with or without their fuzz_ prefix; none named runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/fuzz/fuzz
jobs=$(nproc)
# The longest one input may take, and one target over all its seeds.
input_timeout=120
target_timeout=900
wanted=()
while (($#)); do
  case "$1" in
  --build) build=$2; shift 2 ;;
  --jobs) jobs=$2; shift 2 ;;
  --timeout) target_timeout=$2; shift 2 ;;
  -h | --help) sed -n '2,12p' "$0"; exit 0 ;;
  *) wanted+=("fuzz_${1#fuzz_}"); shift ;;
  esac
done

# The targets of this tree: built binaries with a source of their own in fuzz/ (a binary left by a
# target since removed is not one).
targets=()
if ((${#wanted[@]})); then
  targets=("${wanted[@]}")
else
  for binary in "$build"/fuzz_*; do
    name=$(basename "$binary")
    [[ -f $binary && -x $binary && -f fuzz/${name#fuzz_}.cpp ]] && targets+=("$name")
  done
fi
if ((${#targets[@]} == 0)); then
  echo "run-fuzz-seeds: no fuzz targets in $build (build them with: cmake --build --preset fuzz)" >&2
  exit 1
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-seeds.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
logs=${FUZZ_SEED_LOGS:-$build/seed-logs}
rm -rf "$logs"
mkdir -p "$logs"

# Runs one target over its seed folders; prints its line; returns non-zero when it stopped.
run_target() {
  local target=$1 name=${1#fuzz_} start end status folders=() count=0 line
  if [[ ! -x $build/$target ]]; then
    printf '%-28s FAILED: no such target in %s\n' "$target" "$build"
    return 1
  fi
  for folder in "fuzz/corpus/$name" "$build/seeds/$name"; do
    [[ -d $folder ]] || continue
    folders+=("$folder")
    count=$((count + $(find "$folder" -type f ! -name '.*' | wc -l)))
  done
  # The first folder is where libFuzzer would write what it finds: an empty one of our own, so
  # that no seed folder is written to.
  mkdir -p "$scratch/$name"
  start=$(date +%s.%N)
  set +e
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout --kill-after=10 "$target_timeout" \
    "$build/$target" -runs=0 -timeout="$input_timeout" -rss_limit_mb=2560 -print_final_stats=0 \
    "$scratch/$name" "${folders[@]}" >"$scratch/$name.log" 2>&1
  status=$?
  set -e
  end=$(date +%s.%N)
  local seconds
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
  if ((status == 0)); then
    printf '%-28s ok      %5d seeds %7s s\n' "$target" "$count" "$seconds"
    return 0
  fi
  cp "$scratch/$name.log" "$logs/$target.log"
  if ((status == 124 || status == 137)); then
    line="the run passed ${target_timeout} s"
  else
    # The first line that says why it stopped.
    line=$(grep -m1 -E 'ERROR: |==ERROR|runtime error:|SUMMARY: |Assertion|abort|not the library' "$scratch/$name.log" ||
      tail -n 1 "$scratch/$name.log")
  fi
  printf '%-28s FAILED  %5d seeds %7s s (exit %d): %s [log: %s]\n' "$target" "$count" "$seconds" "$status" \
    "${line:0:200}" "$logs/$target.log"
  return 1
}

began=$(date +%s)
failed=0
running=0
for target in "${targets[@]}"; do
  if ((running >= jobs)); then
    wait -n || failed=$((failed + 1))
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
while ((running > 0)); do
  wait -n || failed=$((failed + 1))
  running=$((running - 1))
done
elapsed=$(($(date +%s) - began))
if ((failed > 0)); then
  echo "run-fuzz-seeds: $failed of ${#targets[@]} fuzz targets stopped on their seeds (${elapsed} s)" >&2
  exit 1
fi
echo "run-fuzz-seeds: all ${#targets[@]} fuzz targets ran their seeds clean (${elapsed} s)"
