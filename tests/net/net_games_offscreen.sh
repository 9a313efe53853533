#!/bin/sh
# Two packed games talk through the real runner over loopback, each windowed under SDL's
# offscreen driver in a process of its own (a -headless run plays no frame): the server game
# makes eight servers (framed and raw TCP, two that take one and two clients, framed and raw UDP,
# framed and raw WebSocket) on free ports chosen now and passed on the command line; once it is
# ready the client game plays its cases against them (the handshake, raw TCP, the refusals past
# the limits, UDP framed and raw, an asynchronous connect, WebSocket sockets framed with the
# handshake and raw against the WebSocket servers); then Debian's python3-websockets, an
# independent peer, talks to the two WebSocket servers and its "quit" ends the server game. The
# client's log, the peer's output and the server's log must each match their golden files, and
# both games must end with exit code 0. Every wait is bounded; nothing depends on how long a step
# takes.
# usage: net_games_offscreen.sh <server program> <pack> <server code.manifest> <server fixture>
#        <client program> <client code.manifest> <client fixture>
set -eu
server=$1 pack=$2 server_manifest=$3 server_fixture=$4 client=$5 client_manifest=$6 client_fixture=$7
here=$(dirname "$0")
. "$here/../support/packed_game.sh"
# Debian's own python3, which python3-websockets serves (another python3 may come first on PATH).
python=/usr/bin/python3

# Eight ports free now: six for TCP, then two for UDP.
ports=$("$python" - <<'PORTS'
import socket
held = []
for kind in [socket.SOCK_STREAM] * 4 + [socket.SOCK_DGRAM] * 2 + [socket.SOCK_STREAM] * 2:
    s = socket.socket(socket.AF_INET, kind)
    s.bind(("127.0.0.1", 0))
    held.append(s)
print(" ".join(str(s.getsockname()[1]) for s in held))
PORTS
)
set -- $ports
ws_framed=$7 ws_raw=$8

packed_game_pack "$pack" "$server_fixture" "$server_manifest" "$work/server.dat"
packed_game_pack "$pack" "$client_fixture" "$client_manifest" "$work/client.dat"

# The server runs in the background with its own log; run.log is the client's, then the peer's.
XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
    timeout 240 "$server" -game "$work/server.dat" $ports >"$work/server.log" 2>&1 &
server_pid=$!
server_failed() {
    echo "$1; the server's output:"
    cat "$work/server.log"
    exit 1
}
waited=0
until [ -f "$work/data/net_server/ready.txt" ]; do
    kill -0 "$server_pid" 2>/dev/null || server_failed "the server game ended before its servers were made"
    [ "$waited" -lt 1200 ] || server_failed "the server game made no servers in 120 s"
    sleep 0.1
    waited=$((waited + 1))
done

packed_game_run_offscreen 120 "$client" -game "$work/client.dat" $ports
packed_game_check "$status" "$work/data/net_client/results.txt" "$client_fixture/expected.txt"

status=0
timeout 120 "$python" "$here/ws_peer.py" "$ws_framed" "$ws_raw" >"$work/peer.txt" 2>"$work/run.log" || status=$?
[ "$status" -eq 0 ] || packed_game_fail "the WebSocket peer ended with $status"
diff -u "$here/fixtures/net_server/peer_expected.txt" "$work/peer.txt" ||
    packed_game_fail "the WebSocket peer's output differs from peer_expected.txt (above: - expected, + written)"

status=0
wait "$server_pid" || status=$?
cp "$work/server.log" "$work/run.log"
packed_game_check "$status" "$work/data/net_server/results.txt" "$server_fixture/expected.txt"
echo "client, peer and server kept to their golden logs"
