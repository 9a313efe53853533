#!/bin/sh
# A packed game plays a video through the real runner, windowed under SDL's offscreen driver: the
# clip (raw YUYV colour bars with sound, made now by the clip maker) ships among the game's files;
# the game opens it, draws its frames through video_draw's surface, reads a shown frame's bars
# back from that surface and hears the start and end events. Its lines must match the golden
# log, the debug console must show the player's own messages, and the screen it saved of that
# frame (screen_save in Draw GUI End) must match the reference within 2 per channel.
# usage: video_game_offscreen.sh <program> <pack> <code.manifest> <fixture folder> <clip maker>
#        [written picture]
# With a sixth argument the decoded screen (R, G, B, A bytes) is also copied there; a new
# reference is its bytes behind a PAM header (64 x 36, depth 4, RGB_ALPHA), checked by eye.
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4 maker=$5
. "$(dirname "$0")/../support/packed_game.sh"
cp -r "$fixture" "$work/fixture"
mkdir -p "$work/fixture/included" "$work/game"
"$maker" "$work/fixture/included/bars.avi"
packed_game_pack "$pack" "$work/fixture" "$manifest" "$work/game/game.dat"
[ -f "$work/game/bars.avi" ] || packed_game_fail "the packer did not ship the clip"
packed_game_dir="$work/game" packed_game_run_offscreen 60 "$program" -game "$work/game/game.dat"
packed_game_check_results video_game "$fixture"
packed_game_check_screen "$status" "$work/data/video_game/frame.png" "$fixture/reference.pam" ${6+"$6"}
for message in "Video player being freed" "Please close video player before attempting to play a new one" \
    "Surface Created!!! " "W: 64 H: 36" "Windows8 functionality not supported"; do
    grep -q "$message" "$work/run.log" || packed_game_fail "the run did not print \"$message\""
done
# One 1 x 1 surface and buffer, then the clip's size in their place; the draws after the end free
# them without a word.
for message in "Surface Created!!! 2" "CreateBuffer!!! 2" "Surface Free 1" "Buffer delete 1"; do
    text=${message% *} count=${message##* }
    [ "$(grep -o "$text" "$work/run.log" | wc -l)" -eq "$count" ] ||
        packed_game_fail "the run printed \"$text\" other than $count times"
done
echo "the clip played: $(wc -l <"$results") lines"
