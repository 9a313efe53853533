#!/usr/bin/python3
"""The scan of what built-ins read (tools/builtinref/scan_builtin_reads.py) on small built-ins whose
reads are known (fixtures/ScanReadsFixture.cpp), so that a fault in the scan shows as the rows it
gets wrong rather than as a difference of the whole reference.

usage: scan_builtin_reads_test.py <scan_builtin_reads.py> <the build's compile_commands.json> <source tree>

The fixture is parsed with the flags the build gives src/core/ArgumentGetters.cpp, beside that file
and src/core/FunctionTable.cpp, whose getters and Function_ArgumentOrUnset the fixture's built-ins
call.
"""

import json
import os
import subprocess
import sys
import tempfile

# name: (reads whatever the call passes, reads up to when given (0: none), reads all given,
# some read not followed)
EXPECTED = {
    "fixture_reads_none": (0, 0, False, False),
    "fixture_reads_two": (2, 0, False, False),
    "fixture_ternary_on_argc": (1, 3, False, False),
    "fixture_returns_early": (0, 3, False, False),
    "fixture_returns_on_either": (1, 3, False, False),
    "fixture_guard_too_short": (4, 0, False, False),
    "fixture_returns_on_too_many": (5, 0, False, False),
    "fixture_helper_tests_index": (0, 5, False, False),
    "fixture_through_argument_or_unset": (0, 2, False, False),
    "fixture_or_on_argc": (0, 2, False, False),
    "fixture_and_on_argc": (0, 4, False, False),
    "fixture_loop_over_argc": (0, 0, True, False),
    "fixture_hands_on_offset": (3, 0, False, False),
    "fixture_flag_off": (1, 0, False, False),
    "fixture_index_from_a_value": (1, 0, False, True),
    "fixture_returns_on_none": (0, 1, False, False),
    "fixture_helper_counts": (0, 2, False, False),
    "fixture_helper_true_when_short": (3, 0, False, False),
    "fixture_helper_condition": (0, 1, False, False),
    "fixture_loop_under_helper": (0, 3, False, False),
}


def main():
    scanner, compile_commands, tree = sys.argv[1:4]
    tree = os.path.realpath(tree)
    fixture = os.path.join(tree, "tests/docs/fixtures/ScanReadsFixture.cpp")
    entries = {}
    for entry in json.load(open(compile_commands)):
        path = os.path.realpath(os.path.join(entry.get("directory", ""), entry["file"]))
        for wanted in ("src/core/ArgumentGetters.cpp", "src/core/FunctionTable.cpp"):
            if path == os.path.join(tree, wanted):
                entries[wanted] = entry
    if len(entries) != 2:
        print("scan_builtin_reads_test: the build's compile commands lack the getters' sources")
        return 1
    model = entries["src/core/ArgumentGetters.cpp"]
    own = dict(model)
    own["file"] = fixture
    if "command" in own:
        own["command"] = own["command"].replace(model["file"], fixture)
    if "arguments" in own:
        own["arguments"] = [fixture if a == model["file"] else a for a in own["arguments"]]
    with tempfile.TemporaryDirectory() as work:
        commands = os.path.join(work, "compile_commands.json")
        json.dump([own] + list(entries.values()), open(commands, "w"))
        rows = os.path.join(work, "rows.json")
        done = subprocess.run([sys.executable, scanner, commands, tree, os.path.join(work, "reads.inc"),
                               "--jobs", "2", "--json", rows])
        if done.returncode != 0:
            print("scan_builtin_reads_test: the scan failed")
            return 1
        found = {}
        for (name, count, optional, rest, how), where in json.load(open(rows)):
            found.setdefault(name, []).append((count, optional, rest, bool(how), how))
    passed = failed = 0
    for name, expected in EXPECTED.items():
        got = found.get(name, [])
        if len(got) == 1 and got[0][:4] == expected:
            passed += 1
            continue
        failed += 1
        print("%s: expected (reads, up to when given, all given, unfollowed) %s, the scan gives %s" %
              (name, expected, got or "no row"))
    for name in sorted(set(found) - set(EXPECTED)):
        if name.startswith("fixture_"):
            failed += 1
            print("%s: a row the fixture does not list" % name)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
