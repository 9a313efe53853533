#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer test build and runs every test, one per process
# under ctest and then every test binary once more as a whole process with its tests shuffled
# (tools/run-test-binaries-whole.py, with a fixed seed so that a red run can be repeated exactly;
# other orders by hand with --seed); then builds the fuzz targets (clang) and runs each once over
# its own seeds without mutation (tools/run-fuzz-seeds.sh), so that a target that no longer builds,
# or that stops on its own seeds and so fuzzes nothing, fails here; then proves the first-run road
# on a fresh clone with nothing beside it: the README's first command (tools/run.sh) builds and
# starts the game and plays a packed game, and docs/making-games.md's example is built, packed and
# played (tools/check-first-run.sh); and on a real X server the game's window opens and closing it
# ends the run with 0 (tools/check-game-window.sh), and the game is played there through the X
# server's input (tools/check-game-input.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
# Paths under the tree hashed relative to it, so that the first-run check's clone takes the
# checkout's cached objects.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)}
cmake --preset test
cmake --build --preset test
ctest --preset test -j "$(nproc)"
tools/run-test-binaries-whole.py --build build/test --jobs "$(nproc)" --seed 1
cmake --preset fuzz
cmake --build --preset fuzz
tools/run-fuzz-seeds.sh
tools/check-first-run.sh
tools/check-game-window.sh
tools/check-game-input.sh
