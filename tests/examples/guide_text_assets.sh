#!/bin/sh
# The text library's page (examples/guide/text/) without the assets the library needs, each case
# packed from a copy of the page's game and played under SDL's offscreen driver by its program:
# the library's error must name the asset and say how to add it, where it would once have said
# "Illegal shader handle" or no more than the font's name. Cases: no shaders at all; the standard
# text shader at another place than 1; no font named typeset_fallback_font.
# usage: guide_text_assets.sh <program> <pack> <code.manifest> <page folder>
set -eu
program=$1 pack=$2 manifest=$3 page=$4
. "$(dirname "$0")/../support/packed_game.sh"
root=$(cd "$page/game" && pwd)

# play_case <name> <python edit of the description, d> <text the run must write>
play_case() {
    rm -rf "$work/game" "$work/data"
    mkdir -p "$work/game"
    python3 - "$root/game.json" "$work/game/game.json" "$root" <<PY
import json, sys
d = json.load(open(sys.argv[1]))
for shader in d.get("shaders", []):
    for stage in ("vertex", "fragment"):
        shader[stage] = sys.argv[3] + "/" + shader[stage]
$2
json.dump(d, open(sys.argv[2], "w"))
PY
    packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$work/game"
    grep -qF "$3" "$work/run.log" || packed_game_fail "$1: the run did not say \"$3\""
    if grep -q "Illegal shader handle" "$work/run.log"; then packed_game_fail "$1: an illegal shader handle"; fi
}

play_case "no shaders" 'del d["shaders"]' \
    "The text library draws with its standard text shader, game.json's shader 1: \"__typeset_shader_standard\""
grep -qF "The game has no shader of that name: add it to \"shaders\" at that place" "$work/run.log" ||
    packed_game_fail "no shaders: the run did not say how to add the shader"
play_case "the standard shader first" 'd["shaders"].insert(0, d["shaders"].pop(1))' \
    "The game holds it as shader 0: move it to its place in \"shaders\""
play_case "no fallback font" 'd["fonts"] = [f for f in d["fonts"] if f["name"] != "typeset_fallback_font"]' \
    "It is the library's default font until typeset_font_set_default names another: add a font of that name"
echo "each missing asset was named with how to add it"
