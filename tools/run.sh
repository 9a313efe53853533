#!/usr/bin/env bash
# Installs what is missing, builds the optimised runner, the packer and the game's data file beside
# the runner (the release preset), and runs the runner with the arguments given (e.g.
# -game <data file>, -headless, -noaudio).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
# Paths under the tree hashed relative to it, so that the compiler cache serves another clone too.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
# The build runs in the source tree (the presets live there); the program runs where it was
# called from, so that relative paths among the arguments keep their meaning.
(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --target runner pack_command game_data)
program=$root/build/release/src/runner/shell/runner
if [[ ! -x "$program" ]]; then
    echo "tools/run.sh: the build made no program at $program (see the build's output above)" >&2
    exit 1
fi
exec "$program" "$@"
