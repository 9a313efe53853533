#!/usr/bin/env python3
"""Runs every GoogleTest binary that ctest runs once more, each as one whole process with its tests
shuffled, several at a time: ctest runs one test per process, and a test that leaves state behind
(or one that depends on what ran before it) passes there and fails here.

The binaries, their working folders and their environments come from ctest's own list of tests
(the ones ctest starts directly with --gtest_filter), the environment of the "test" test preset
(CMakePresets.json) beneath them. One seed shuffles every binary; it is printed first, and a failing
binary's line to run it again is printed with its log's tail.

    tools/run-test-binaries-whole.py [--build build/test] [--seed N] [--jobs N] [--timeout S]
                                     [--only NAME ...]
"""

import argparse
import json
import os
import random
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor, as_completed
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def preset_environment(name):
    presets = json.loads((ROOT / "CMakePresets.json").read_text())
    for preset in presets.get("testPresets", []):
        if preset["name"] == name:
            return dict(preset.get("environment", {}))
    sys.exit(f"no test preset {name!r} in CMakePresets.json")


def test_binaries(build):
    """Each binary ctest starts directly, with the working folder and environment its tests have."""
    listed = subprocess.run(["ctest", "--test-dir", str(build), "--show-only=json-v1"], capture_output=True,
                            text=True)
    if listed.returncode != 0:
        sys.exit(f"ctest could not list the tests of {build}:\n{listed.stderr}")
    listing = listed.stdout
    binaries = {}
    for test in json.loads(listing)["tests"]:
        command = test.get("command", [])
        if len(command) < 2 or not command[1].startswith("--gtest_filter="):
            continue
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        setting = (properties.get("WORKING_DIRECTORY", str(build)), tuple(properties.get("ENVIRONMENT", [])))
        known = binaries.setdefault(command[0], setting)
        if known != setting:
            sys.exit(f"{command[0]}: its tests differ in working folder or environment; run them whole by hand")
    return binaries


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(ROOT / "build" / "test"))
    # GoogleTest takes seeds 1..99999 (0 would mean one from the clock, which nobody could repeat).
    parser.add_argument("--seed", type=int, default=random.randint(1, 99999))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    parser.add_argument("--timeout", type=int, default=900, help="seconds a binary may take")
    parser.add_argument("--only", nargs="+", metavar="NAME",
                        help="run only the binaries of these names (core_tests ...), in a tree that built just them")
    args = parser.parse_args()

    build = Path(args.build).resolve()
    logs = build / "whole-runs" / f"seed-{args.seed}"
    logs.mkdir(parents=True, exist_ok=True)
    base = dict(os.environ)
    base.update(preset_environment("test"))
    binaries = test_binaries(build)
    if args.only:
        # ctest lists a binary it has not built under a name of its own (core_tests_NOT_BUILT).
        unknown = [name for name in args.only if name not in {Path(binary).name for binary in binaries}]
        if unknown:
            sys.exit(f"ctest starts no built binary named {' '.join(unknown)} in {build}")
        binaries = {binary: setting for binary, setting in binaries.items() if Path(binary).name in args.only}
    print(f"Running {len(binaries)} test binaries whole, shuffled with --gtest_random_seed={args.seed}", flush=True)

    def run(item):
        binary, (folder, environment) = item
        env = dict(base)
        env.update(entry.split("=", 1) for entry in environment)
        command = [binary, "--gtest_shuffle", f"--gtest_random_seed={args.seed}", "--gtest_also_run_disabled_tests"]
        log = logs / (Path(binary).name + ".log")
        start = time.monotonic()
        with open(log, "w") as out:
            try:
                code = subprocess.run(command, cwd=folder, env=env, stdout=out, stderr=subprocess.STDOUT,
                                      timeout=args.timeout).returncode
            except subprocess.TimeoutExpired:
                code = f"timed out after {args.timeout} s"
        spent = time.monotonic() - start
        rerun = " ".join([f"(cd {folder} &&"] + list(environment) + command) + ")"
        return binary, code, spent, log, rerun

    failed = []
    # The longest binaries go first, so that they do not start last and hold the run up.
    order = sorted(binaries.items(), key=lambda item: -Path(item[0]).stat().st_size)
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for done in as_completed([pool.submit(run, item) for item in order]):
            binary, code, spent, log, rerun = done.result()
            name = Path(binary).name
            if code == 0:
                print(f"  passed  {name} ({spent:.0f} s)", flush=True)
                continue
            failed.append(name)
            print(f"  FAILED  {name} ({spent:.0f} s): exit {code}; log {log}", flush=True)
            tail = log.read_text(errors="replace").splitlines()[-40:]
            print("\n".join("    " + line for line in tail))
            print(f"  to run it again (with the preset's environment): {rerun}", flush=True)
    if failed:
        print(f"{len(failed)} of {len(binaries)} test binaries failed run whole with seed {args.seed}: "
              + " ".join(failed))
        return 1
    print(f"All {len(binaries)} test binaries passed run whole with seed {args.seed}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
