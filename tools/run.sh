#!/usr/bin/env bash
# Installs what is missing, builds the optimised runner and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset release
cmake --build --preset release
exec build/release/src/runner/runner "$@"
