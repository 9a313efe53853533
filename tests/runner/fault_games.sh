#!/bin/sh
# The runner as a process on games and files that once hung it or crashed it on the way out:
# - an error nothing catches, raised in a room's Create event: the report and exit code 1, with no
#   teardown running events over freed objects on the way out (the sanitizers watch); raised in
#   the Draw GUI event, the report names "Draw Event (Draw GUI)";
# - -help, --help and -h: the usage and exit code 0; an unknown option: a warning on standard
#   error, and the run goes on; no game file: the places looked in;
# - a relaunch (-exit) in one process: each run has its own global object, binds its global
#   variables again and runs the collector thread;
# - a FIFO and an unreadable file as the data file: refused with the reason, never waited on;
# - a file that is no data file: the load fails saying so, without a script error's report;
# - a splash.png whose header claims a million pixels a side, and one that is not an image: the
#   splash is skipped with a message and the game runs;
# - a misspelt built-in in the program's compiled code: named at every start;
# - a data file packed for another program, and one packed before an entry was added to the
#   program: refused with the first code entry that differs, before anything runs;
# - a texture page whose header claims 100,000 pixels a side: the load fails naming the page,
#   without asking for the 40 GB (the test build's allocator refuses anything past 1 GB);
# - a FIFO and a directory as -playback: refused with a message, never waited on;
# - TERM at 0, 50, 100 and 200 ms after the start, and INT: the run ends with the game-end events;
# - the packer on a font too large for one sheet and on an image whose header claims 100,000
#   pixels a side: exit code 1 with the file's name, never an abort.
# usage: fault_games.sh <program> <pack> <code.manifest> <fixture folder> <quit_sender>
set -eu
program=$1 pack=$2 manifest=$3 fixture=$4 sender=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
for game in ender raiser gui_raiser relaunch_first relaunch_second; do
    mkdir -p "$work/$game"
    "$pack" "$fixture/$game" --manifest "$manifest" -o "$work/$game/game.dat" >/dev/null
done
failures=0
fail() {
    echo "FAILED: $1"
    [ -f "$work/out.log" ] && sed 's/^/    /' "$work/out.log"
    failures=$((failures + 1))
}
# run <seconds> <arguments...>: the program's exit code in $status, its output in out.log.
run() {
    seconds=$1
    shift
    status=0
    XDG_DATA_HOME="$work/data" timeout "$seconds" "$program" "$@" >"$work/out.log" 2>&1 || status=$?
}

run 60 -headless -game "$work/raiser/game.dat"
if [ "$status" -ne 1 ] || ! grep -q "fault fixture: nothing catches this" "$work/out.log" ||
   grep -q "Sanitizer" "$work/out.log"; then
    fail "an unhandled error ended with $status"
fi

# The same in the Draw GUI event of a windowed run (offscreen: no dialog): the report names the
# event type, "Draw Event", and the draw event beside it.
SDL_VIDEODRIVER=offscreen ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" run 60 -game "$work/gui_raiser/game.dat"
if [ "$status" -ne 1 ] || ! grep -q "^of Draw Event (Draw GUI)$" "$work/out.log" ||
   ! grep -q "the score's text was drawn in the Draw GUI event" "$work/out.log"; then
    fail "an error in the Draw GUI event ended with $status, or its report names no draw event"
fi

# -help and its other spellings print every option and end with 0 before anything runs; an
# option the runner does not know is named on standard error and the run goes on.
for help in -help --help -h; do
    run 20 "$help" -game "$work/raiser/game.dat"
    if [ "$status" -ne 0 ] || ! head -n 1 "$work/out.log" | grep -q "^usage: " ||
       ! grep -q "^  -game <file> " "$work/out.log" || ! grep -q "^  -headless " "$work/out.log" ||
       grep -q "fault fixture" "$work/out.log"; then
        fail "$help ended with $status, or printed no usage"
    fi
done
status=0
XDG_DATA_HOME="$work/data" timeout 60 "$program" -headless -nosuchoption -game "$work/ender/game.dat" \
    >"$work/out.log" 2>"$work/err.log" || status=$?
if [ "$status" -ne 0 ] || ! grep -q "unknown option -nosuchoption" "$work/err.log" ||
   grep -q "nosuchoption" "$work/out.log"; then
    cat "$work/err.log" >>"$work/out.log"
    fail "an unknown option ended the run with $status, or was not named on standard error"
fi

# No game file anywhere: "No game file was given" and the places looked in.
beside="$(dirname "$(readlink -f "$program")")/game.dat"
if [ ! -e "$beside" ]; then
    run 20 -headless
    if [ "$status" -ne 1 ] || ! grep -q "^No game file was given$" "$work/out.log" ||
       ! grep -qF "Looked for $beside (beside the program): not found; no -game <file> was given" "$work/out.log"; then
        fail "a run without a game file ended with $status, or named no place looked in"
    fi
fi

# The relaunch's command line is "-game <file>" alone, so the second run has a window (offscreen);
# the GL driver is unloaded before the leak check runs, so its allocations cannot be named for a
# suppression (the unit tests check leaks).
SDL_VIDEODRIVER=offscreen ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    run 60 -headless -game "$work/relaunch_first/game.dat" -exit "$work/relaunch_second/game.dat"
probes=$(grep -c "relaunch probe: game fault_relaunch_[a-z]*, collector thread running, global 1, .* struct 1" "$work/out.log" || true)
if [ "$status" -ne 0 ] || [ "$probes" -ne 2 ] ||
   [ "$(grep -o 'game fault_relaunch_[a-z]*' "$work/out.log" | paste -sd' ')" != \
     "game fault_relaunch_first game fault_relaunch_second" ]; then
    fail "the relaunch ended with $status after $probes sound runs"
fi
first=$(grep -o "global object 0x[0-9a-f]*" "$work/out.log" | sed -n 1p)
second=$(grep -o "global object 0x[0-9a-f]*" "$work/out.log" | sed -n 2p)
if [ -z "$first" ] || [ -z "$second" ]; then
    fail "the relaunch's runs did not report their global objects"
fi

mkfifo "$work/fifo.dat"
run 20 -headless -game "$work/fifo.dat"
if [ "$status" -ne 1 ] || ! grep -q "Unable to read the game file: $work/fifo.dat is not a regular file" "$work/out.log"; then
    fail "a FIFO as the data file ended with $status"
fi

# Eight bytes that are no data file: a load failure that says so, not the report of a script error.
printf 'junk1234' >"$work/junk.dat"
run 20 -headless -game "$work/junk.dat"
if [ "$status" -ne 1 ] || ! grep -q 'Data file error: not a data file: it does not start with "FORM"' "$work/out.log" ||
   grep -q "ERROR in action" "$work/out.log"; then
    fail "a file that is no data file ended with $status"
fi

cp "$work/ender/game.dat" "$work/locked.dat"
chmod 000 "$work/locked.dat"
as_user=""
if [ "$(id -u)" -eq 0 ]; then
    # Permissions do not bind the superuser: the run drops to an ordinary user.
    if command -v setpriv >/dev/null 2>&1; then
        as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
    else
        as_user=skip
    fi
fi
if [ "$as_user" != skip ]; then
    status=0
    HOME="$work" XDG_DATA_HOME="$work/data" timeout 20 $as_user "$program" -headless -game "$work/locked.dat" \
        >"$work/out.log" 2>&1 || status=$?
    if [ "$status" -ne 1 ] ||
       ! grep -q "Unable to read the game file: $work/locked.dat is unreadable (Permission denied)" "$work/out.log"; then
        fail "an unreadable data file ended with $status"
    fi
fi

# A PNG header claiming 1,000,000 x 1,000,000 RGBA pixels, then a few bytes of nothing.
python3 - "$work/ender/splash.png" <<'PY'
import struct, sys, zlib
def chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
ihdr = struct.pack(">IIBBBBB", 1000000, 1000000, 8, 6, 0, 0, 0)
idat = zlib.compress(b"\0" * 64)
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", idat) + chunk(b"IEND", b""))
PY
for splash in huge garbage; do
    [ "$splash" = garbage ] && printf 'not an image at all' >"$work/ender/splash.png"
    status=0
    SDL_VIDEODRIVER=offscreen ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" XDG_DATA_HOME="$work/data" \
        timeout 60 "$program" -game "$work/ender/game.dat" \
        >"$work/out.log" 2>&1 || status=$?
    if [ "$status" -ne 0 ] || ! grep -q "splash.png is not shown" "$work/out.log"; then
        fail "a $splash splash image ended the run with $status"
    fi
done

if ! grep -q "The compiled code calls draw_rectangel, which is no built-in, script or extension function" \
        "$work/out.log"; then
    fail "the misspelt built-in was not named at start-up"
fi

# The manifest of the program as it was before one of its entries was added (the raiser's event
# taken out, the indices after it moved up), and the manifest of another program.
awk -F '\t' 'BEGIN { OFS = "\t" } /^#/ { print; next } $3 != "twl_Object_obj_raiser_Create_0" { $1 = n++; print }' \
    "$manifest" >"$work/before.manifest"
printf '0\tevent\ttwl_Object_obj_ender_Create_0\t0\n1\tscript\ttwl_Script_another_program\t0\n' \
    >"$work/another.manifest"
entry_after() {
    awk -F '\t' -v name="$1" '$3 == name { found = 1; next } found && !/^#/ { print $3; exit }' "$manifest"
}
for packed in before another; do
    mkdir -p "$work/$packed"
    "$pack" "$fixture/ender" --manifest "$work/$packed.manifest" -o "$work/$packed/game.dat" >/dev/null
    run 20 -headless -game "$work/$packed/game.dat"
    if [ "$packed" = before ]; then
        theirs=$(entry_after twl_Object_obj_raiser_Create_0) ours=twl_Object_obj_raiser_Create_0 index=$(
            grep -v '^#' "$manifest" | awk -F '\t' '$3 == "twl_Object_obj_raiser_Create_0" { print $1 }')
    else
        theirs=twl_Script_another_program ours=$(grep -v '^#' "$manifest" | awk -F '\t' '$1 == 1 { print $3 }') index=1
    fi
    if [ "$status" -ne 1 ] || ! grep -q "Failed to load the game" "$work/out.log" ||
       ! grep -q "code entry $index of the data file is $theirs, but the program's is $ours" "$work/out.log" ||
       grep -q "Entering main loop" "$work/out.log"; then
        fail "a data file packed $packed ended with $status"
    fi
done

# The waiter game runs until it is told to quit; its sprite's image is made here.
cp -r "$fixture/waiter" "$work/waiter_src"
python3 - "$work/waiter_src/dot.png" <<'PY'
import struct, sys, zlib
def chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
rows = b"".join(b"\0" + b"\xff\x80\x20\xff" * 4 for _ in range(4))
ihdr = struct.pack(">IIBBBBB", 4, 4, 8, 6, 0, 0, 0)
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(rows)) +
                              chunk(b"IEND", b""))
PY
mkdir -p "$work/waiter"
"$pack" "$work/waiter_src" --manifest "$manifest" -o "$work/waiter/game.dat" >/dev/null

# The same data file with its page's header claiming 100,000 x 100,000 (its CRC made good).
python3 - "$work/waiter/game.dat" "$work/huge_page.dat" <<'PY'
import struct, sys, zlib
data = bytearray(open(sys.argv[1], "rb").read())
at = data.find(b"\x89PNG\r\n\x1a\n") + 8
assert data[at + 4:at + 8] == b"IHDR"
struct.pack_into(">II", data, at + 8, 100000, 100000)
struct.pack_into(">I", data, at + 21, zlib.crc32(bytes(data[at + 4:at + 21])))
open(sys.argv[2], "wb").write(data)
PY
run 60 -headless -game "$work/huge_page.dat"
if [ "$status" -ne 1 ] ||
   ! grep -q "texture page 0: its image claims 100000 x 100000 pixels, more than the 16384 a side allowed" "$work/out.log" ||
   grep -q "Sanitizer" "$work/out.log"; then
    fail "a page claiming 100,000 pixels a side ended with $status"
fi

# -playback on a FIFO without a writer once blocked the start-up in its open for ever.
mkfifo "$work/playback.fifo"
mkdir -p "$work/playback.dir"
for playback in "$work/playback.fifo" "$work/playback.dir"; do
    run 20 -headless -game "$work/ender/game.dat" -playback "$playback"
    if [ "$status" -ne 0 ] ||
       ! grep -q "Unable to open input playback file $playback: it is not a regular file" "$work/out.log"; then
        fail "-playback $playback ended with $status"
    fi
done

# A quit signal at any moment of the start-up ends the run with the game-end events (a signal
# sent before the runner has its handler is held by the sender until it does).
for case in "0 15" "50 15" "100 15" "200 15" "100 2"; do
    set -- $case
    status=0
    SDL_VIDEODRIVER=offscreen ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" XDG_DATA_HOME="$work/data" \
        "$sender" "$1" "$2" 60 "$program" -game "$work/waiter/game.dat" >"$work/out.log" 2>&1 || status=$?
    if [ "$status" -ne 0 ] || ! grep -q "waiter: game end" "$work/out.log" || grep -q "Sanitizer" "$work/out.log"; then
        fail "signal $2 at $1 ms ended the run with $status"
    fi
done

# The packer on a font too large for one sheet, and on an image claiming 100,000 pixels a side.
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
mkdir -p "$work/big_font" "$work/huge_image"
cp "$font" "$work/big_font/big.ttf"
printf '%s' '{"name": "big_font", "fonts": [{"name": "fnt_big", "file": "big.ttf", "size": 600}]}' \
    >"$work/big_font/game.json"
python3 - "$work/huge_image/huge.png" <<'PY'
import struct, sys, zlib
def chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
ihdr = struct.pack(">IIBBBBB", 100000, 100000, 8, 6, 0, 0, 0)
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"\0" * 5)) +
                              chunk(b"IEND", b""))
PY
printf '%s' '{"name": "huge_image", "sprites": [{"name": "spr_huge", "frames": ["huge.png"]}]}' \
    >"$work/huge_image/game.json"
for game in "big_font:big.ttf: a size of 600 needs a glyph sheet" "huge_image:huge.png claims 100000 x 100000 pixels"; do
    folder=${game%%:*} expected=${game#*:}
    status=0
    "$pack" "$work/$folder" --manifest "$manifest" -o "$work/$folder/game.dat" >"$work/out.log" 2>&1 || status=$?
    if [ "$status" -ne 1 ] || ! grep -qF "$expected" "$work/out.log" || [ -e "$work/$folder/game.dat" ]; then
        fail "the packer on $folder ended with $status"
    fi
done

[ "$failures" -eq 0 ] || exit 1
echo "every fault game ended as it should"
