#!/bin/sh
# The runner's program names none of the libraries that only some games need: FFmpeg's, libcurl,
# libzip and OpenSSL's are opened by the first video, HTTP transfer, archive or secure WebSocket
# connect, so that a start-up does not pay for loading them and the dozens of libraries behind
# them.
# usage: optional_libraries_lazy.sh <runner program>
set -eu
needed=$(readelf -d "$1" | awk '/NEEDED/ {print $NF}')
echo "$needed" | grep -q 'libSDL2' || { echo "no libraries read from $1"; exit 1; }
for library in libavformat libavcodec libavutil libswscale libswresample libcurl libzip libssl libcrypto; do
    if echo "$needed" | grep -q "^\[$library"; then
        echo "the runner loads $library with the program"
        exit 1
    fi
done
