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
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/game" "$work/outside" "$work/xdg/files_game"
"$pack" "$fixture" --manifest "$manifest" -o "$work/game/game.dat" >/dev/null
printf 'kept\n' >"$work/outside/secret.txt"
save="$work/xdg/files_game"
ln -s "$work/outside" "$save/escape"
# A table of ten empty places: "HISC", its length (88), ten records of name length 0, score 0.
{ printf 'HISC\130\000\000\000'; head -c 80 /dev/zero; } >"$save/hiscore.dat"
cp "$save/hiscore.dat" "$work/hiscore.before"

status=0
(cd "$work/game" && XDG_DATA_HOME="$work/xdg" "$program" -game "$work/game/game.dat" -headless) \
    >"$work/run.log" 2>&1 || status=$?
fail() {
    echo "$1; the run's output:"
    cat "$work/run.log"
    exit 1
}
[ "$status" -eq 0 ] || fail "the run ended with $status"
[ -f "$save/results.txt" ] || fail "the game wrote no results"
if ! diff -u "$fixture/expected.txt" "$save/results.txt"; then
    fail "the results differ from $fixture/expected.txt (above: - expected, + written)"
fi
grep -q "registered twice" "$work/run.log" && fail "the start-up registered a built-in name twice"
grep -q "symbolic link in the save area" "$work/run.log" || fail "the refused link was not reported"
grep -q "not allowing file operation" "$work/run.log" || fail "the path that climbs out was not reported"
cmp -s "$work/hiscore.before" "$save/hiscore.dat" || fail "the high-score file changed though the table did not"
[ "$(ls "$work/outside")" = "secret.txt" ] || fail "something was written outside: $(ls "$work/outside")"
[ ! -e "$work/game/notes" ] && [ ! -e "$work/game/settings.ini" ] || fail "the game wrote into its own folder"
[ -f "$save/settings.ini" ] && [ -f "$save/notes/log.txt" ] || fail "the INI or the text file is missing"
echo "the files game wrote, read back and stayed in its sandbox: $(wc -l <"$save/results.txt") results"
