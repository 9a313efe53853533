# Sourced by the end-to-end tests that pack a fixture game and run it with the real runner: the
# work folder, the packing, and the checks every such test makes of a run.
# After sourcing: $work is a new folder, removed when the script exits; runs write their output
# to $work/run.log, which every failure prints.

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

# packed_game_compare_picture <picture> <reference.pam>: the raw RGBA picture matches the PAM
# reference (its header ends at the line ENDHDR) within 2 per channel; the first differing bytes
# are printed otherwise.
packed_game_compare_picture() {
    header=$(grep -a -n -m1 '^ENDHDR$' "$2" | cut -d: -f1)
    tail -n +"$((header + 1))" "$2" | od -An -v -tu1 -w1 >"$work/expected.txt"
    od -An -v -tu1 -w1 "$1" >"$work/written.txt"
    [ "$(wc -l <"$work/expected.txt")" -eq "$(wc -l <"$work/written.txt")" ] ||
        packed_game_fail "the picture has $(wc -c <"$1") bytes, the reference $(wc -l <"$work/expected.txt")"
    if ! paste "$work/expected.txt" "$work/written.txt" | awk '
        { d = $1 - $2; if (d < 0) d = -d; if (d > 2) { bad++; if (bad <= 5) printf "byte %d: %d, expected %d\n", NR - 1, $2, $1 } }
        END { if (bad) { printf "%d bytes differ by more than 2\n", bad; exit 1 } }'; then
        packed_game_fail "the picture differs from the reference"
    fi
}
