#!/bin/sh
# A packed game's files, run headless by the real runner from the game's folder (as when it is
# started beside its data file): its Create event writes an INI file and a text file in the save
# area, reads them back with a file the game ships ("includedFiles") and the high-score file, and
# tries the sandbox's edges. The save area must then hold exactly the expected results, the
# high-score file must be left as it was (loaded, never changed), and nothing outside the game's
# folders may have been written through the save area's link or by climbing out of it.
# usage: files_game_headless.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
mkdir -p "$work/game" "$work/outside" "$work/xdg/files_game"
packed_game_pack "$pack" "$fixture" "$manifest" "$work/game/game.dat"
printf 'kept\n' >"$work/outside/secret.txt"
save="$work/xdg/files_game"
ln -s "$work/outside" "$save/escape"
# A table of ten empty places: "HISC", its length (88), ten records of name length 0, score 0.
{ printf 'HISC\130\000\000\000'; head -c 80 /dev/zero; } >"$save/hiscore.dat"
cp "$save/hiscore.dat" "$work/hiscore.before"

status=0
(cd "$work/game" && XDG_DATA_HOME="$work/xdg" "$program" -game "$work/game/game.dat" -headless) \
    >"$work/run.log" 2>&1 || status=$?
packed_game_check "$status" "$save/results.txt" "$fixture/expected.txt"
grep -q "symbolic link in the save area" "$work/run.log" || packed_game_fail "the refused link was not reported"
grep -q "not allowing file operation" "$work/run.log" || packed_game_fail "the path that climbs out was not reported"
cmp -s "$work/hiscore.before" "$save/hiscore.dat" || packed_game_fail "the high-score file changed though the table did not"
[ "$(ls "$work/outside")" = "secret.txt" ] || packed_game_fail "something was written outside: $(ls "$work/outside")"
[ ! -e "$work/game/notes" ] && [ ! -e "$work/game/settings.ini" ] || packed_game_fail "the game wrote into its own folder"
[ -f "$save/settings.ini" ] && [ -f "$save/notes/log.txt" ] || packed_game_fail "the INI or the text file is missing"
echo "the files game wrote, read back and stayed in its sandbox: $(wc -l <"$save/results.txt") results"
