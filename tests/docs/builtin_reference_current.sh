#!/bin/sh
# The committed reference of the built-ins is what the runner's registration tables give now: a
# built-in registered, removed or moved, a body that now reads more or fewer arguments (the build's
# parse of the sources), or a constant changed, without the file written again fails here with the
# difference.
# usage: builtin_reference_current.sh <make_builtin_reference> <docs/builtins.md>
set -eu
tool=$1 committed=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" "$work/builtins.md"
if ! diff -u "$committed" "$work/builtins.md" >"$work/diff.txt"; then
    head -n 40 "$work/diff.txt"
    echo "docs/builtins.md is not what the registration tables give (above: - committed, + written);"
    echo "write it again with: make_builtin_reference docs/builtins.md (tools/builtinref)"
    exit 1
fi
echo "docs/builtins.md lists every registered built-in: $(grep -c '^| `' "$committed") rows"
