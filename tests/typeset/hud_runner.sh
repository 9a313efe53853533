#!/bin/sh
# The HUD fixture's first room (the HUD and shop texts alone: its copy without the paragraph's
# room ends the game in frame 40) played by the real runner, packed against the program's code
# manifest, windowed under SDL's offscreen driver on llvmpipe: its "hud: " lines equal the golden
# file's first-room lines, and the screen it saved in frame 30 matches that frame's reference
# within 2 per channel.
# usage: hud_runner.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"

mkdir "$work/hud"
python3 - "$fixture/game.json" "$work/hud/game.json" <<'JSON'
import json, os, sys
source, target = sys.argv[1], sys.argv[2]
game = json.load(open(source))
game["rooms"] = game["rooms"][:1]
# The copy's paths are the fixture's, seen from the copy's folder.
base, here = os.path.dirname(os.path.abspath(source)), os.path.dirname(os.path.abspath(target))
def rebase(path):
    return os.path.relpath(os.path.join(base, path), here)
for sprite in game["sprites"]:
    sprite["strip"]["file"] = rebase(sprite["strip"]["file"])
for shader in game["shaders"]:
    shader["vertex"], shader["fragment"] = rebase(shader["vertex"]), rebase(shader["fragment"])
json.dump(game, open(target, "w"), indent=1)
JSON
packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$work/hud"
[ "$status" -eq 0 ] || packed_game_fail "the HUD run ended with $status"
if grep -q "ERROR" "$work/run.log"; then
    packed_game_fail "the HUD run reported an error"
fi
grep -E '^hud: ' "$work/run.log" >"$work/lines.log" || true
grep -E '^hud: frame ([1-9]|[1-3][0-9]|40):' "$fixture/expected.log" >"$work/expected.log"
if ! diff -u "$work/expected.log" "$work/lines.log"; then
    packed_game_fail "the HUD run's lines differ from $fixture/expected.log (above: - expected, + logged)"
fi
packed_game_check_screen "$status" "$work/data/typeset_hud/frame_30.png" "$fixture/frame_30.pam"
echo "the runner drew the HUD texts, one model each, and made the score's element again after 11 frames"
