#!/usr/bin/env bash
# Proves what a new user does first (run by tools/test.sh, and so by CI), on a clone of this
# checkout's last commit in a fresh temporary folder that holds nothing else, so that a build step
# that reads anything outside the project fails here:
# - tools/run.sh, the README's first command, builds the optimised runner, the packer and the game's
#   data file on the clone's own tree and runs the game (-headless: its first room's start);
# - the same command plays a packed game under SDL's offscreen driver until the game ends itself
#   (tests/firstrun/fixtures/first_run_game, 120 frames), packed by the README's pack command;
# - docs/making-games.md's example, its first `sh` block run line by line as it stands there.
# Each fails on a non-zero exit, a missing program, "Failed to load" in the output, or a game that
# did not reach its end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
# The clone's folder is one of its own, so that nothing lies beside the clone (../shared and the
# like) nor one folder further up.
outside=$(mktemp -d)
trap 'rm -rf "$work" "$outside"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/data"
# The clone's objects are the checkout's, compiled under another folder: paths under each tree are
# hashed relative to it, so the compiler cache serves both.
export CCACHE_BASEDIR="$outside/p"

fail() {
    echo "check-first-run: $1; the output:" >&2
    cat "$work/run.log" >&2
    exit 1
}

# check_run <line the game writes at its end, or "" for none> <seconds> <command...>: runs the
# command with its output in $work/run.log, stopped after the seconds given, and checks it.
check_run() {
    local ending=$1 seconds=$2
    shift 2
    local status=0
    timeout "$seconds" "$@" >"$work/run.log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || fail "$* ended with $status"
    if grep -q "Failed to load" "$work/run.log"; then fail "$* failed to load its game"; fi
    [ -z "$ending" ] || grep -q "$ending" "$work/run.log" || fail "$* did not reach the game's end (\"$ending\")"
}

if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
    echo "check-first-run: the checkout has uncommitted changes; the clone holds its last commit only"
fi
git clone --quiet --no-hardlinks "$root" "$outside/p"
cd "$outside/p"

# The README's first command, as it stands: the build as long as it takes, then the game's start.
check_run "" 3600 ./tools/run.sh -headless
echo "check-first-run: ./tools/run.sh -headless built and started the game on a clone with nothing beside it"

# The first-run game, packed by the README's pack command, played by the same command.
build/release/tools/pack/pack tests/firstrun/fixtures/first_run_game \
    --manifest build/release/compiled_code/runner/code.manifest -o tests/firstrun/fixtures/game.dat
check_run "first run: 120 frames stepped and drawn" 300 ./tools/run.sh -game tests/firstrun/fixtures/game.dat
echo "check-first-run: ./tools/run.sh played the first-run game to its end"

# The example game, built, packed and run by the document's own commands: the builds as long as
# they take, the last (the game's run) checked as a game run.
doc=docs/making-games.md
awk '/^```sh$/ { inside = 1; next } inside && /^```$/ { exit } inside { print }' "$doc" >"$work/example.sh"
[ "$(wc -l <"$work/example.sh")" -ge 2 ] || { echo "check-first-run: $doc has no sh block of commands" >&2; exit 1; }
head -n -1 "$work/example.sh" >"$work/example-build.sh"
tail -n 1 "$work/example.sh" >"$work/example-run.sh"
bash -euo pipefail "$work/example-build.sh" || { echo "check-first-run: $doc's commands failed" >&2; exit 1; }
check_run "bouncer: the ball bounced" 300 bash -euo pipefail "$work/example-run.sh"
echo "check-first-run: the example of $doc was built, packed and played to its end on the clone"
