#!/bin/sh
# A packed game keeps its data through the real runner, windowed under SDL's offscreen driver: a
# secure map file written and read back, an asynchronous buffer save whose event starts an
# asynchronous load of the same file, and the load's event writing what arrived and ending the
# game. The results must be the expected ones, the asynchronous save must lie in the save area's
# "default" folder, and the secure file must not carry the machine's id in the clear.
# usage: persist_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
. "$(dirname "$0")/../support/packed_game.sh"
packed_game_play_offscreen 120 "$program" "$pack" "$manifest" "$fixture"
save="$work/data/persist_game"
packed_game_check_results persist_game "$fixture"
[ "$(cat "$save/default/async.sav")" = "async bytes" ] || packed_game_fail "the asynchronous save is not in default/async.sav"
[ "$(head -c 80 "$save/secure.sav" | tr -d '0-9a-f' | wc -c)" -eq 0 ] || packed_game_fail "the secure file's block is not hexadecimal"
for id in /etc/machine-id /var/lib/dbus/machine-id; do
    if [ -s "$id" ] && grep -qF "$(head -n 1 "$id")" "$save/secure.sav"; then
        packed_game_fail "the secure file carries the machine id"
    fi
done
echo "the persistence game kept its data: $(wc -l <"$save/results.txt") results"
