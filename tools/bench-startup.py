#!/usr/bin/env python3
"""Start-up benchmark: the release runner's start-up beside the floor of a windowed SDL + GL
program (bench/startup/sdl_floor.c, built by this script in the same run), in interleaved rounds
(floor, windowed, no data file, headless, then again), with min / median / max of wall and CPU
time for each row and of the windowed / floor ratio of each round.

Rows:
  floor      sdl_floor: SDL video, audio and events, a 640 x 360 window with a GL context, one
             frame, shut down
  window     the runner on the game's game.dat with a window, until it prints "Entering main loop"
             (then killed: the main loop has no end of its own)
  no-data    the runner alone in an empty folder, no data file given or found: to its exit
  headless   the runner on game.dat with -headless: to its exit

Runs under SDL's offscreen video driver and the dummy audio driver unless SDL_VIDEODRIVER and
SDL_AUDIODRIVER are set. With --before RUNNER, the rows of a second runner program (another
build, e.g. of an older commit) run in the same rounds, for before / after tables.

usage: tools/bench-startup.py [-n ROUNDS] [--warmup N] [--build DIR] [--before RUNNER]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAIN_LOOP_LINE = b'Entering main loop'


def wait_child(process, start):
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime, process.returncode


def run_to_exit(command, cwd):
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    return wait_child(process, start)


def run_to_main_loop(command, cwd):
    """Wall time until the main-loop line arrives; CPU time of the child until it is killed."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
    found = False
    for line in iter(process.stdout.readline, b''):
        if MAIN_LOOP_LINE in line:
            found = True
            break
    wall = time.perf_counter() - start
    process.kill()
    process.stdout.close()
    _, cpu, _ = wait_child(process, start)
    return wall, cpu, 0 if found else 1


def build_floor(folder):
    floor = os.path.join(folder, 'sdl_floor')
    flags = subprocess.run(['pkg-config', '--cflags', '--libs', 'sdl2', 'epoxy'], check=True,
                           capture_output=True, text=True).stdout.split()
    subprocess.run(['cc', '-O2', '-o', floor, os.path.join(ROOT, 'bench', 'startup', 'sdl_floor.c')] + flags,
                   check=True)
    return floor


def runner_rows(label, runner, game, work):
    """The three rows of one runner program; its no-data copy lies alone in a folder of its own."""
    alone = os.path.join(work, label + '-alone')
    os.makedirs(alone)
    copy = os.path.join(alone, 'runner')
    shutil.copy2(runner, copy)
    return [
        (label + ' window', run_to_main_loop, [runner, '-game', game]),
        (label + ' no-data', run_to_exit, [copy]),
        (label + ' headless', run_to_exit, [runner, '-headless', '-game', game]),
    ]


def show(label, runs):
    walls = [r[0] * 1000 for r in runs]
    cpus = [r[1] * 1000 for r in runs]
    codes = sorted(set(r[2] for r in runs))
    print(f'| {label:18s} | {min(walls):7.1f} | {statistics.median(walls):7.1f} | {max(walls):7.1f} '
          f'| {min(cpus):7.1f} | {statistics.median(cpus):7.1f} | {max(cpus):7.1f} | {codes} |')


def show_ratio(label, values):
    print(f'| {label:30s} | {min(values):5.2f} | {statistics.median(values):5.2f} | {max(values):5.2f} |')


def main():
    parser = argparse.ArgumentParser(description='Start-up benchmark beside the SDL + GL floor.')
    parser.add_argument('-n', type=int, default=15, help='rounds (default 15)')
    parser.add_argument('--warmup', type=int, default=2, help='uncounted rounds first (default 2)')
    parser.add_argument('--build', default=os.path.join(ROOT, 'build', 'release'), help='the release build folder')
    parser.add_argument('--before', default=None, help='a second runner program measured in the same rounds')
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    runner = os.path.join(build, 'src', 'runner', 'shell', 'runner')
    game = os.path.join(build, 'src', 'runner', 'shell', 'game.dat')
    for path in (runner, game):
        if not os.path.exists(path):
            print(f'missing {path}: build the release preset first (cmake --build --preset release)')
            return 1
    os.environ.setdefault('SDL_VIDEODRIVER', 'offscreen')
    os.environ.setdefault('SDL_AUDIODRIVER', 'dummy')

    with tempfile.TemporaryDirectory() as work:
        floor = build_floor(work)
        rows = [('floor', run_to_exit, [floor])] + runner_rows('runner', runner, game, work)
        if args.before:
            rows += runner_rows('before', os.path.abspath(args.before), game, work)
        results = {label: [] for label, _, _ in rows}
        load_before = os.getloadavg()
        for round_index in range(args.warmup + args.n):
            for label, run, command in rows:
                outcome = run(command, work)
                if round_index >= args.warmup:
                    results[label].append(outcome)
        load_after = os.getloadavg()

    print(f'{args.n} rounds after {args.warmup} warm-up rounds, rows interleaved; SDL_VIDEODRIVER='
          f'{os.environ["SDL_VIDEODRIVER"]}; load average (1, 5, 15 min) before '
          f'{load_before[0]:.2f} {load_before[1]:.2f} {load_before[2]:.2f}, after '
          f'{load_after[0]:.2f} {load_after[1]:.2f} {load_after[2]:.2f}; {os.cpu_count()} processors')
    print()
    print('| row                | wall min ms | median | max | cpu min ms | median | max | exit codes |')
    print('|---|---|---|---|---|---|---|---|')
    for label, _, _ in rows:
        show(label, results[label])
    print()
    print('| ratio, round by round          | min | median | max |')
    print('|---|---|---|---|')
    floors = results['floor']
    for prefix in ['runner'] + (['before'] if args.before else []):
        window = results[prefix + ' window']
        show_ratio(f'{prefix} window / floor, wall', [w[0] / f[0] for w, f in zip(window, floors)])
        show_ratio(f'{prefix} window / floor, cpu', [w[1] / f[1] for w, f in zip(window, floors) if f[1] > 0])
    return 0


if __name__ == '__main__':
    sys.exit(main())
