#!/bin/sh
# A packed game asks for http://127.0.0.1:443/ with http_get, played by the real runner windowed
# under SDL's offscreen driver, twice: against an HTTPS server on port 443 whose certificate, for
# 127.0.0.1, a CA made now signs (the runner trusts it through SSL_CERT_FILE), where its HTTP event
# must say "over tls"; then against a server in the clear on that port, which it must not read.
# Where port 443 cannot be bound (binding below 1024 needs root) the test says so and is skipped
# (exit 77).
# usage: https_443_offscreen.sh <program> <pack> <code.manifest> <fixture folder>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4
here=$(dirname "$0")
. "$here/../support/packed_game.sh"
python=/usr/bin/python3

# A CA and a certificate it signs for 127.0.0.1.
(cd "$work" &&
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj '/CN=test CA' \
        -keyout ca.key -out ca.pem &&
    printf 'subjectAltName=IP:127.0.0.1\n' >ip.ext &&
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=ip -keyout ip.key -out ip.csr &&
    openssl x509 -req -in ip.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile ip.ext -out ip.pem) \
    >/dev/null 2>&1 || packed_game_fail "openssl made no certificates"

# The runner trusts the CA as the system's certificates.
export SSL_CERT_FILE="$work/ca.pem"

# play_against <what> [chain]: the game played against a port-443 server (over TLS with the chain,
# else in the clear); its one line is left in $answer.
play_against() {
    mkfifo "$work/ready.$1"
    "$python" "$here/port443_server.py" ${2+"$2"} >"$work/ready.$1" 2>/dev/null &
    server_pid=$!
    read -r line <"$work/ready.$1" || line=""
    case $line in
    unbindable*)
        kill "$server_pid" 2>/dev/null || true
        echo "skipped: port 443 cannot be bound here ($line); the test binds it as root"
        exit 77
        ;;
    ready) ;;
    *) packed_game_fail "the server on port 443 did not start ($line)" ;;
    esac
    rm -rf "$work/data"
    packed_game_play_offscreen 60 "$program" "$pack" "$manifest" "$fixture"
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    [ "$status" -eq 0 ] || packed_game_fail "the game against the $1 server ended with $status"
    answer=$(cat "$work/data/https_443/results.txt")
}

play_against secure "$work/ip"
[ "$answer" = 'status 0, http_status 200, result "over tls"' ] ||
    packed_game_fail "against the TLS server on port 443 the game's HTTP event said: $answer"
play_against clear
case $answer in
*"in the clear"* | *"http_status 200"*)
    packed_game_fail "against the server in the clear on port 443 the game's HTTP event said: $answer" ;;
esac
echo "http://127.0.0.1:443/ was opened over TLS: \"over tls\" from the secure server, and against the one in the clear: $answer"
