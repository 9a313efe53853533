# Sourced by the end-to-end tests that pack a fixture game and run it with the real runner: the
# work folder, the packing, the runs, and the checks every such test makes of a run.
# After sourcing: $work is a new folder, removed when the script exits; runs write their output
# to $work/run.log, which every failure prints.
# A picture test takes an optional fifth argument: the run's picture is copied there, the way a
# new reference is made.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# packed_game_pack <pack> <fixture folder> <code.manifest> <data file>
packed_game_pack() {
    "$1" "$2" --manifest "$3" -o "$4" >/dev/null
}

# packed_game_fail <message>: the message and the run's output; the test fails.
packed_game_fail() {
    echo "$1; the run's output:"
    cat "$work/run.log"
    exit 1
}

# packed_game_run_offscreen <seconds> <program> <argument>...: runs the program windowed under
# SDL's offscreen driver (or $packed_game_video when set) with its save area under $work/data,
# in the folder $packed_game_dir when set, stopping it after the given seconds; its exit status
# is left in $status.
# Closing the video driver unloads Mesa before the leak check runs, so its allocations cannot be
# named: leaks are checked by the unit tests, which keep the driver loaded.
packed_game_run_offscreen() {
    packed_game_seconds=$1
    shift
    status=0
    (cd "${packed_game_dir:-.}" && XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER="${packed_game_video:-offscreen}" \
        SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 timeout "$packed_game_seconds" "$@" >"$work/run.log" 2>&1) ||
        status=$?
}

# packed_game_run_headless <program> <argument>...: runs the program with -headless and its save
# area under $work/data; its exit status is left in $status.
packed_game_run_headless() {
    status=0
    XDG_DATA_HOME="$work/data" "$@" -headless >"$work/run.log" 2>&1 || status=$?
}

# packed_game_play_offscreen <seconds> <program> <pack> <code.manifest> <fixture folder>: packs the
# fixture into $work/game.dat and runs it with packed_game_run_offscreen.
packed_game_play_offscreen() {
    packed_game_pack "$3" "$5" "$4" "$work/game.dat"
    packed_game_run_offscreen "$1" "$2" -game "$work/game.dat"
}

# packed_game_play_with_library <seconds> <program> <pack> <code.manifest> <fixture folder>
# <library> <name> [<library> <name>]...: packs a copy of the fixture folder with each native
# library beside its game.json as lib<name>.so (the packer copies the extensions' libraries beside
# the data file) into $work/out/game.dat, and runs it from there with packed_game_run_offscreen.
packed_game_play_with_library() {
    packed_game_seconds=$1 packed_game_program=$2 packed_game_packer=$3 packed_game_manifest=$4
    mkdir "$work/game" "$work/out"
    cp -R "$5"/. "$work/game/"
    shift 5
    while [ $# -ge 2 ]; do
        cp "$1" "$work/game/lib$2.so"
        shift 2
    done
    packed_game_pack "$packed_game_packer" "$work/game" "$packed_game_manifest" "$work/out/game.dat"
    packed_game_dir=$work
    packed_game_run_offscreen "$packed_game_seconds" "$packed_game_program" -game "$work/out/game.dat"
}

# packed_game_play_headless <program> <pack> <code.manifest> <fixture folder>: packs the fixture
# into $work/game.dat and runs it with packed_game_run_headless.
packed_game_play_headless() {
    packed_game_pack "$2" "$4" "$3" "$work/game.dat"
    packed_game_run_headless "$1" -game "$work/game.dat"
}

# packed_game_png_to_rgba <png> <rgba>: the PNG's pixels (8 bits per channel, RGB or RGBA, not
# interlaced) as R, G, B, A bytes row by row; fails for any other PNG.
packed_game_png_to_rgba() {
    python3 - "$1" "$2" <<'PNG'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
at, idat, head = 8, b"", None
while at < len(data):
    size, kind = struct.unpack(">I4s", data[at:at + 8])
    body = data[at + 8:at + 8 + size]
    if kind == b"IHDR":
        head = struct.unpack(">IIBBBBB", body)
    elif kind == b"IDAT":
        idat += body
    at += 12 + size
width, height, depth, colour, _, _, interlace = head
assert depth == 8 and colour in (2, 6) and interlace == 0
bpp = 4 if colour == 6 else 3
raw, stride, rows, prior = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
for y in range(height):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b, c = prior[i], prior[i - bpp] if i >= bpp else 0
        if kind == 1: line[i] = (line[i] + a) & 255
        elif kind == 2: line[i] = (line[i] + b) & 255
        elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(bytes(line) if bpp == 4 else b"".join(bytes(line[i:i + 3]) + b"\xff" for i in range(0, stride, 3)))
    prior = line
open(sys.argv[2], "wb").write(b"".join(rows))
PNG
}

# packed_game_check <status> <results file> <expected file>: the run ended with 0, registered no
# built-in name twice and wrote results matching the expected ones line for line.
packed_game_check() {
    [ "$1" -eq 0 ] || packed_game_fail "the run ended with $1"
    [ -f "$2" ] || packed_game_fail "the game wrote no results"
    if grep "registered twice" "$work/run.log"; then
        packed_game_fail "the start-up registered a built-in name twice"
    fi
    if ! diff -u "$3" "$2"; then
        packed_game_fail "the results differ from $3 (above: - expected, + written)"
    fi
}

# packed_game_check_results <game> <fixture folder>: packed_game_check of the run's status and of
# the game's results.txt in its save area against the fixture's expected.txt; $results names the
# written file.
packed_game_check_results() {
    results="$work/data/$1/results.txt"
    packed_game_check "$status" "$results" "$2/expected.txt"
}

# packed_game_compare_picture <picture> <reference.pam> [name]: the raw RGBA picture matches the
# PAM reference (its header ends at the line ENDHDR) within 2 per channel; the first differing
# bytes are printed otherwise. Failures call the picture by the name ("the picture" by default).
packed_game_compare_picture() {
    packed_game_name=${3:-the picture}
    header=$(grep -a -n -m1 '^ENDHDR$' "$2" | cut -d: -f1)
    tail -n +"$((header + 1))" "$2" | od -An -v -tu1 -w1 >"$work/expected.txt"
    od -An -v -tu1 -w1 "$1" >"$work/written.txt"
    [ "$(wc -l <"$work/expected.txt")" -eq "$(wc -l <"$work/written.txt")" ] ||
        packed_game_fail "$packed_game_name has $(wc -c <"$1") bytes, the reference $(wc -l <"$work/expected.txt")"
    if ! paste "$work/expected.txt" "$work/written.txt" | awk '
        { d = $1 - $2; if (d < 0) d = -d; if (d > 2) { bad++; if (bad <= 5) printf "byte %d: %d, expected %d\n", NR - 1, $2, $1 } }
        END { if (bad) { printf "%d bytes differ by more than 2\n", bad; exit 1 } }'; then
        packed_game_fail "$packed_game_name differs from the reference"
    fi
}

# packed_game_keep_picture <picture> [new reference]: with a second argument the picture is copied
# there.
packed_game_keep_picture() {
    if [ $# -ge 2 ]; then
        cp "$1" "$2"
    fi
}

# packed_game_check_frames <game> <fixture folder> <new references folder or ""> <n>...: the game
# saved each frame<n>.rgba in its save area, and each matches the fixture's frame<n>.pam (see
# packed_game_compare_picture); with a folder named, each picture is first copied there.
packed_game_check_frames() {
    packed_game_frames_game=$1 packed_game_frames_fixture=$2 packed_game_frames_keep=$3
    shift 3
    for n in "$@"; do
        picture="$work/data/$packed_game_frames_game/frame$n.rgba"
        [ -f "$picture" ] || packed_game_fail "the game saved no frame $n"
        if [ -n "$packed_game_frames_keep" ]; then
            packed_game_keep_picture "$picture" "$packed_game_frames_keep/frame$n.rgba"
        fi
        packed_game_compare_picture "$picture" "$packed_game_frames_fixture/frame$n.pam" "frame $n"
    done
}

# packed_game_check_picture <status> <picture> <reference.pam> [new reference]: the run ended with
# 0 and saved a picture matching the reference (see packed_game_compare_picture), which is first
# copied to the new reference when one is named.
packed_game_check_picture() {
    [ "$1" -eq 0 ] || packed_game_fail "the run ended with $1"
    [ -f "$2" ] || packed_game_fail "the game saved no picture"
    packed_game_keep_picture "$2" ${4+"$4"}
    packed_game_compare_picture "$2" "$3"
}

# packed_game_check_screen <status> <png> <reference.pam> [written picture]: the run ended with 0,
# saved the PNG (a screen_save), and its decoded pixels match the reference within 2 per channel;
# the decoded R, G, B, A bytes are copied to the fourth argument when given.
packed_game_check_screen() {
    [ -f "$2" ] || packed_game_fail "the game saved no screen"
    packed_game_png_to_rgba "$2" "$work/screen.rgba" || packed_game_fail "the saved screen is not a PNG of 8-bit channels"
    packed_game_check_picture "$1" "$work/screen.rgba" "$3" ${4+"$4"}
}
